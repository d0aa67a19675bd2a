/*
 * Gives plain measures for text layout: a line height from the font size and a one-line count.
 */
#include "TextMeasure.h"

namespace report {

double PlainTextMeasure::lineHeightMm(const DrawStyle& style) const
{
    // Font points to millimetres at 1.2 line spacing: a 10 pt font gives 10 × 1.2 × 25.4 / 72 ≈
    // 4.23 mm.
    return style.fontSizePt * 1.2 * 25.4 / 72;
}

int PlainTextMeasure::lineCount(const DrawStyle&, std::string_view text, double) const
{
    // Every text counts as one line, whatever its width.
    return text.empty() ? 1 : 1;
}

} // namespace report
