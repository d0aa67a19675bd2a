/*
 * Builds the button's icon from a bitmap strip of equally wide cells: the first cell is the normal
 * image and the second the disabled one. Setting either the path or the cell count rebuilds the
 * icon at once.
 */
#include "GlyphButton.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace window {

GlyphButton::GlyphButton(QWidget* parent)
    : QPushButton(parent)
{
}

QString GlyphButton::glyph() const
{
    return glyph_;
}

void GlyphButton::setGlyph(const QString& path)
{
    glyph_ = path;
    rebuild();
}

int GlyphButton::numGlyphs() const
{
    return numGlyphs_;
}

void GlyphButton::setNumGlyphs(int count)
{
    numGlyphs_ = count;
    rebuild();
}

void GlyphButton::rebuild()
{
    QImage bitmap(glyph_);
    // An unloadable image, a count below one, or fewer pixel columns than cells leaves the button
    // without an icon.
    if (bitmap.isNull() || numGlyphs_ < 1 || bitmap.width() < numGlyphs_) {
        setIcon(QIcon());
        return;
    }
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
    // A 48-pixel strip with 2 glyphs gives 24-pixel cells; with 50 pixels the 2 leftover columns
    // are dropped.
    const int width = bitmap.width() / numGlyphs_;

    auto cell = [&](int index) {
        QImage image = bitmap.copy(index * width, 0, width, bitmap.height());
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == transparent)
                    line[x] = qRgba(0, 0, 0, 0);
        }
        return QPixmap::fromImage(image);
    };

    QIcon icon;
    icon.addPixmap(cell(0), QIcon::Normal);
    // Cells past the second are ignored.
    if (numGlyphs_ > 1)
        icon.addPixmap(cell(1), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(width, bitmap.height()));
}

} // namespace window
