#include "TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

double emMm(const DrawStyle& style)
{
    return style.fontSizePt * 25.4 / 72;
}

// Widths of the code points of a word, in ems.
double widthEm(std::string_view text)
{
    double w = 0;
    for (unsigned char c : text) {
        if (c < 0x80)
            w += 0.5;
        else if (c >= 0xC0)
            w += 1; // the lead byte of a wider character
    }
    return w;
}

} // namespace

double PlainTextMeasure::lineHeightMm(const DrawStyle& style) const
{
    return emMm(style) * 1.2;
}

int PlainTextMeasure::lineCount(const DrawStyle& style, std::string_view text, double widthMm) const
{
    const double room = std::max(widthMm / emMm(style), 0.5); // in ems
    int lines = 0;
    for (;;) {
        const std::size_t nl = text.find('\n');
        std::string_view paragraph = text.substr(0, nl);
        // Greedy filling word by word; a word wider than the line breaks where it must.
        int paragraphLines = 1;
        double used = 0;
        while (!paragraph.empty()) {
            const std::size_t blank = paragraph.find(' ');
            const std::string_view word = paragraph.substr(0, blank == std::string_view::npos ? paragraph.size() : blank + 1);
            paragraph.remove_prefix(word.size());
            const double w = widthEm(word);
            if (used > 0 && used + widthEm(word.substr(0, word.find_last_not_of(' ') + 1)) > room) {
                ++paragraphLines;
                used = 0;
            }
            if (w > room && used == 0) {
                const int extra = static_cast<int>(std::ceil(w / room)) - 1;
                paragraphLines += extra;
                used = w - extra * room;
            } else {
                used += w;
            }
        }
        lines += paragraphLines;
        if (nl == std::string_view::npos)
            return lines;
        text.remove_prefix(nl + 1);
    }
}

} // namespace report
