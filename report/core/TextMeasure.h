#pragma once

#include "PreparedReport.h"

#include <string_view>

namespace report {

// A text keeps this gap from the left and right edges of its box, so it never touches a frame or
// the text of the box beside it.
constexpr double kTextGapMm = 1.0;

// How much room a text takes; the engine asks it when a stretching text box grows its band.
class TextMeasure {
public:
    virtual double lineHeightMm(const DrawStyle& style) const = 0;
    // Lines the text takes in a box `widthMm` wide (word wrap at blanks, hard breaks kept).
    virtual int lineCount(const DrawStyle& style, std::string_view text, double widthMm) const = 0;
    virtual ~TextMeasure() = default;
};

// A measure without fonts: every character of the ASCII range is half an em wide, any other a
// whole em; a line is 1.2 em high. Tests and builds without a font database use it.
class PlainTextMeasure : public TextMeasure {
public:
    double lineHeightMm(const DrawStyle& style) const override;
    int lineCount(const DrawStyle& style, std::string_view text, double widthMm) const override;
};

} // namespace report
