/*
 * Paints one prepared page onto any QPainter: white paper first, then each draw command in order.
 * Text commands get their fill, text and frame sides; line commands a single stroke; pictures are
 * decoded from their stored bytes. Millimetres are multiplied by pixelsPerMm. Each style's font is
 * built at most once per call and then reused. The painter's state is saved on entry and restored
 * at the end, so the caller's transform and clip survive.
 */
#include "PagePainter.h"

#include "PageFont.h"
#include "report/core/PreparedReport.h"
#include "report/core/TextMeasure.h"

#include <QImage>
#include <QPainter>

#include <optional>

namespace report {

namespace {

QColor color(std::uint32_t argb)
{
    // The packed value is read as QRgb, alpha in the top byte.
    return QColor::fromRgba(argb);
}

// Combines one horizontal and one vertical alignment flag, adding word wrap only when the style
// asks for it.
int textFlags(const DrawStyle& s)
{
    int flags = 0;
    switch (s.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    }
    switch (s.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (s.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QPen pen(std::uint32_t argb, double widthMm, double pixelsPerMm)
{
    QPen p(color(argb));
    p.setWidthF(widthMm * pixelsPerMm);
    // Flat caps stop each stroke at its end points instead of extending it by half the pen width.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

} // namespace

void PagePainter::paint(const PreparedReport& pages, int index, QPainter& painter, double pixelsPerMm)
{
    const PageContent page = pages.page(index);
    const std::vector<DrawStyle>& styles = pages.styles();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(0, 0, page.size.widthMm * pixelsPerMm, page.size.heightMm * pixelsPerMm), Qt::white);
    // One empty slot per style index, filled the first time a text in that style is drawn.
    std::vector<std::optional<QFont>> fonts(styles.size());
    auto scaled = [pixelsPerMm](const RectMm& r) {
        return QRectF(r.x * pixelsPerMm, r.y * pixelsPerMm, r.width * pixelsPerMm, r.height * pixelsPerMm);
    };
    for (const DrawCommand& command : page.commands) {
        const QRectF r = scaled(command.rect);
        switch (command.kind) {
        case CommandKind::Text: {
            const DrawStyle& s = styles[static_cast<std::size_t>(command.style)];
            // An alpha byte of zero means no fill; for example, 0x00FFFFFF paints nothing.
            if ((s.fillColor >> 24) != 0)
                painter.fillRect(r, color(s.fillColor));
            auto& font = fonts[static_cast<std::size_t>(command.style)];
            if (!font)
                font = PageFont::font(s, pixelsPerMm, *painter.device());
            painter.setFont(*font);
            painter.setPen(color(s.color));
            // The text is inset by kTextGapMm on the left and right only; the fill and the frame
            // use the full rectangle.
            const double gap = kTextGapMm * pixelsPerMm;
            painter.drawText(r.adjusted(gap, 0, -gap, 0), textFlags(s), QString::fromStdString(pages.shownText(command)));
            // The frame is a bit mask, and each set side is drawn along that edge of the unpadded
            // rectangle with the frame pen.
            if (s.frame) {
                painter.setPen(pen(s.frameColor, s.frameWidthMm, pixelsPerMm));
                if (s.frame & FrameLeft)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (s.frame & FrameTop)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (s.frame & FrameRight)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (s.frame & FrameBottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case CommandKind::Line: {
            const DrawStyle& s = styles[static_cast<std::size_t>(command.style)];
            painter.setPen(pen(s.color, s.frameWidthMm, pixelsPerMm));
            // A line runs from the rectangle's top-left to its bottom-right, so a zero-height
            // rectangle gives a horizontal line.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case CommandKind::Picture: {
            const std::string& bytes = pages.pictures()[static_cast<std::size_t>(command.picture)];
            QImage image;
            // The bytes are decoded again on every paint; bytes that do not decode draw nothing.
            if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
                painter.drawImage(r, image);
            break;
        }
        }
    }
    // Pairs with the save() at the start.
    painter.restore();
}

} // namespace report
