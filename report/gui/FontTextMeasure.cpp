/*
 * Measures text for the layout with Qt font metrics on a one-pixel image set to 10 pixels per
 * millimetre. Fonts are built through PageFont, as when painting, and pixel results are divided
 * back into millimetres.
 */
#include "FontTextMeasure.h"

#include "PageFont.h"

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace report {

namespace {

constexpr double kPixelsPerMm = 10; // measuring resolution

// A device at the measuring resolution, so that metrics come out in known pixels.
QPaintDevice& device()
{
    // Built once, on the first call; 10 px/mm makes 10000 dots per metre on both axes.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(static_cast<int>(kPixelsPerMm * 1000));
        i.setDotsPerMeterY(static_cast<int>(kPixelsPerMm * 1000));
        return i;
    }();
    return image;
}

} // namespace

double FontTextMeasure::lineHeightMm(const DrawStyle& style) const
{
    const QFontMetricsF metrics(PageFont::font(style, kPixelsPerMm, device()), &device());
    // Line spacing is in measuring pixels, so dividing by 10 gives millimetres.
    return metrics.lineSpacing() / kPixelsPerMm;
}

int FontTextMeasure::lineCount(const DrawStyle& style, std::string_view text, double widthMm) const
{
    const QFontMetricsF metrics(PageFont::font(style, kPixelsPerMm, device()), &device());
    // The 1e6-pixel height leaves room for any wrapped text, so only the width constrains it.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, widthMm * kPixelsPerMm, 1e6), Qt::TextWordWrap,
                                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Wrapped height over line spacing, rounded: 59.8 px at 20 px per line gives 3. Empty text
    // still counts as 1 line.
    return std::max(1, static_cast<int>(std::lround(box.height() / metrics.lineSpacing())));
}

} // namespace report
