/*
 * A proxy style that draws push buttons, combo boxes and flattened edit boxes itself and leaves
 * every other element to a fresh instance of the application's current style. Colours come from
 * SkinColors::of, given the palette, a colour depth and the dim level. Hot and flattened state
 * comes from the ControlWatcher passed in. subControlRect and pixelMetric shape the combo box and
 * the edit box so that Qt's own placement of their text fits inside the frames drawn here.
 */
#include "FlatStyle.h"

#include "ControlWatcher.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>

namespace skin {

namespace {

// Every opaque pixel of image recoloured by recolour, its alpha kept.
template <class Recolour>
QImage recoloured(const QPixmap& pixmap, Recolour recolour)
{
    // ARGB32 lets each scanline be read as QRgb values, whatever the pixmap's own format.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Fully transparent pixels are left as they are, so only the glyph's shape changes
            // colour.
            if (qAlpha(line[x]) == 0)
                continue;
            QColor colour = recolour(QColor::fromRgb(line[x]));
            colour.setAlpha(qAlpha(line[x]));
            line[x] = colour.rgba();
        }
    }
    return image;
}

// A one-pixel outline on the rectangle's edge pixels; right() and bottom() are the last pixel
// column and row.
void frame(QPainter* painter, const QRect& rect, const QColor& colour)
{
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

} // namespace

FlatStyle::FlatStyle(const ControlWatcher& watcher)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , watcher_(watcher)
{
}

void FlatStyle::setDimLevel(int percent)
{
    dimLevel_ = percent;
}

int FlatStyle::dimLevel() const
{
    return dimLevel_;
}

void FlatStyle::setDepthProbe(std::function<int(const QWidget*)> probe)
{
    depthProbe_ = std::move(probe);
}

SkinColors FlatStyle::colours(const QPalette& palette, const QWidget* control) const
{
    // The depth comes from the probe if one is set, even for a null control. Otherwise it is the
    // control's screen depth, and lowestTintedDepth when there is no screen.
    int depth = SkinColors::lowestTintedDepth;
    if (depthProbe_)
        depth = depthProbe_(control);
    else if (control && control->screen())
        depth = control->screen()->depth();
    return SkinColors::of(palette, depth, dimLevel_);
}

void FlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    // Only real QPushButtons get the flat drawing; CE_PushButton for any other widget goes to the
    // base style.
    if (element == CE_PushButton && qobject_cast<const QPushButton*>(widget)) {
        drawButton(option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // The current text is not drawn here. QComboBox draws it as a separate CE_ComboBoxLabel
    // through the base style, inside the edit field rectangle given below.
    if (control == CC_ComboBox && widget) {
        drawComboBox(option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == PE_PanelLineEdit && flattenedEdit(widget)) {
        drawEditPanel(option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect FlatStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                const QWidget* widget) const
{
    if (control == CC_ComboBox && widget) {
        // Inside a one-pixel frame: the edit part, then the drop-down button at the right.
        const QRect r = option->rect;
        switch (sub) {
        case SC_ComboBoxFrame:
            return r;
        case SC_ComboBoxArrow:
            return QRect(r.right() - dropButtonWidth, r.top() + 1, dropButtonWidth, r.height() - 2);
        case SC_ComboBoxEditField:
            return QRect(r.left() + 3, r.top() + 2, r.width() - dropButtonWidth - 5, r.height() - 4);
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

int FlatStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // A flattened edit box: the thin border and the ring inside it.
    if (metric == PM_DefaultFrameWidth && flattenedEdit(widget))
        return 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

bool FlatStyle::flattenedEdit(const QWidget* widget) const
{
    return qobject_cast<const QLineEdit*>(widget) && watcher_.isFlattened(widget);
}

void FlatStyle::drawButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const SkinColors c = colours(option->palette, widget);
    const bool hot = watcher_.isHot(widget);
    const bool focused = option->state & State_HasFocus;
    // State_On counts as pressed, so a checked button stays drawn pressed in.
    const bool pressed = option->state & (State_Sunken | State_On);
    const QRect r = option->rect;
    const QColor outline = hot || focused ? c.hotOutline : c.outline;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // For a 75 × 23 rectangle, the face is 73 × 21 from (1,1), and the top outline runs from x 2
    // to 72. Corner pixels at (1,1), (73,1), (1,21) and (73,21) round it off, leaving (0,0) and
    // the other outer corners unpainted.
    painter->fillRect(r.adjusted(1, 1, -1, -1), c.face);
    // The outline, its corners cut by a pixel so the window's colour shows there.
    painter->fillRect(QRect(r.left() + 2, r.top(), r.width() - 4, 1), outline);
    painter->fillRect(QRect(r.left() + 2, r.bottom(), r.width() - 4, 1), outline);
    painter->fillRect(QRect(r.left(), r.top() + 2, 1, r.height() - 4), outline);
    painter->fillRect(QRect(r.right(), r.top() + 2, 1, r.height() - 4), outline);
    for (const QPoint corner : {QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 1),
                                QPoint(r.left() + 1, r.bottom() - 1), QPoint(r.right() - 1, r.bottom() - 1)})
        painter->fillRect(QRect(corner, QSize(1, 1)), outline);
    // The darker edge: lit from the top left at rest, pressed in from there.
    if (pressed) {
        painter->fillRect(QRect(r.left() + 2, r.top() + 1, r.width() - 4, 1), c.edge);
        painter->fillRect(QRect(r.left() + 1, r.top() + 2, 1, r.height() - 4), c.edge);
    } else {
        painter->fillRect(QRect(r.left() + 2, r.bottom() - 1, r.width() - 4, 1), c.edge);
        painter->fillRect(QRect(r.right() - 1, r.top() + 2, 1, r.height() - 4), c.edge);
    }
    drawButtonContents(option, painter, widget, c);
    painter->restore();
}

void FlatStyle::drawButtonContents(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                                   const SkinColors& colours) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button)
        return;
    const QRect r = option->rect;
    // Only the normal cell of a glyph; the disabled one is never drawn.
    const QPixmap glyph = button->icon.isNull() ? QPixmap() : button->icon.pixmap(button->iconSize, QIcon::Normal);
    // The logical size is used, so a high-DPI pixmap is placed by its size in device-independent
    // pixels.
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const int textWidth = button->text.isEmpty()
        ? 0 : button->fontMetrics.size(Qt::TextShowMnemonic, button->text).width();
    // The gap applies only when there is both a glyph and text.
    const int gap = !glyph.isNull() && textWidth ? glyphSpacing : 0;
    // Glyph and caption together are centred.
    int x = r.left() + (r.width() - glyphSize.width() - gap - textWidth) / 2;

    if (!glyph.isNull()) {
        const QPoint at(x, r.top() + (r.height() - glyphSize.height()) / 2);
        // When hot, the single-colour silhouette is drawn offset first and the glyph on top of it,
        // so the silhouette shows as a shadow. At rest only a faded copy is drawn.
        if (watcher_.isHot(widget)) {
            painter->drawImage(at + QPoint(silhouetteOffset, silhouetteOffset),
                               recoloured(glyph, [&](const QColor&) { return colours.silhouette; }));
            painter->drawPixmap(at, glyph);
        } else {
            painter->drawImage(at, recoloured(glyph, [&](const QColor& pixel) { return colours.fadedGlyph(pixel); }));
        }
        x += glyphSize.width() + gap;
    }
    // The enabled flag lets drawItemText pick the palette's disabled colours for a disabled
    // button.
    if (textWidth)
        drawItemText(painter, QRect(x, r.top(), textWidth, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option->palette,
                     option->state & State_Enabled, button->text, QPalette::ButtonText);
}

void FlatStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const SkinColors c = colours(option->palette, widget);
    const bool hot = watcher_.isHot(widget);
    const bool focused = option->state & State_HasFocus;
    const bool open = option->state & State_On;
    const QRect r = option->rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The whole rectangle gets the base colour. A frame is added only when hot or focused, with
    // the hot colour winning; otherwise the box is frameless.
    painter->fillRect(r, option->palette.color(QPalette::Base));
    if (hot)
        frame(painter, r, c.listHotFrame);
    else if (focused)
        frame(painter, r, c.listFocusFrame);

    const QRect button = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    // The face colour is chosen in order: open, then hot, then focused, then the plain button.
    const QColor face = open ? c.dropButtonOpen : hot ? c.dropButtonHot : focused ? c.dropButtonFocused : c.dropButton;
    painter->fillRect(button, face);
    // A small downward arrow, five pixels wide.
    const QPoint centre = button.center();
    // The rows are 5, 3 and 1 pixels wide, each starting one pixel further right and one lower,
    // with the tip at centre.y() + 1.
    for (int row = 0; row < 3; ++row)
        painter->fillRect(QRect(centre.x() - 2 + row, centre.y() - 1 + row, 5 - 2 * row, 1), c.arrow);
    painter->restore();
}

void FlatStyle::drawEditPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const SkinColors c = colours(option->palette, widget);
    const QRect r = option->rect;
    painter->save();
    painter->fillRect(r, option->palette.color(QPalette::Base));
    const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // With lineWidth 0, the panel is only filled with the base colour and has no border.
    if (panel && panel->lineWidth > 0) {
        const bool lit = watcher_.isHot(widget) || (option->state & State_HasFocus);
        frame(painter, r, c.editBorder);
        frame(painter, r.adjusted(1, 1, -1, -1), lit ? c.editHotRing : c.editRing);
    }
    painter->restore();
}

} // namespace skin
