#include "PageFont.h"

#include <QPaintDevice>

namespace report {

QFont PageFont::font(const DrawStyle& style, double pixelsPerMm, const QPaintDevice& device)
{
    QFont font(QString::fromStdString(style.fontFamily));
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
    // Points of the device that make the style's size in millimetres at this scale.
    font.setPointSizeF(std::max(0.01, style.fontSizePt * 25.4 / 72 * pixelsPerMm * 72 / dpi));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

} // namespace report
