#pragma once

#include "report/core/TextMeasure.h"

namespace report {

// Measures with the installed fonts, the way PagePainter draws.
class FontTextMeasure : public TextMeasure {
public:
    double lineHeightMm(const DrawStyle& style) const override;
    int lineCount(const DrawStyle& style, std::string_view text, double widthMm) const override;
};

} // namespace report
