#pragma once

#include <QColor>
#include <QPalette>

namespace skin {

// The colours the flat look draws with, worked out from a control's palette: lighter tints and
// darker shades of the button face, the highlight, the button shadow (QPalette::Dark) and the
// window colour (QPalette::Base, the colour of edit boxes and lists). A display of fewer than 16
// bits per pixel cannot show the tints, so there every colour is the plain palette colour it
// would be mixed from, and the glyph is not faded.
struct SkinColors {
    // Buttons.
    QColor face;            // the flat face
    QColor outline;         // the one-pixel outline at rest
    QColor hotOutline;      // the outline while hot or focused
    QColor edge;            // the darker edge: right and bottom, top and left while pressed
    QColor silhouette;      // the shadow under a hot glyph
    // The batch list.
    QColor listHotFrame;    // the frame while hot
    QColor listFocusFrame;  // the frame while focused and not hot
    QColor dropButton;      // the drop-down button at rest
    QColor dropButtonHot;
    QColor dropButtonFocused;
    QColor dropButtonOpen;
    QColor arrow;
    // Edit boxes.
    QColor editBorder;      // the thin single-line border
    QColor editRing;        // the ring inside it at rest
    QColor editHotRing;     // the ring while hot or focused
    // How far a glyph is faded toward white while its button is not hot, in percent.
    int glyphFade = 0;

    static constexpr int lowestTintedDepth = 16;

    // dimLevel: the skin's fade of a glyph at rest, in percent.
    static SkinColors of(const QPalette& palette, int depth, int dimLevel);

    // colour moved the given percentage toward white or black; alpha is kept.
    static QColor tint(const QColor& colour, int percent);
    static QColor shade(const QColor& colour, int percent);
    // A glyph pixel as drawn while its button is not hot.
    QColor fadedGlyph(const QColor& pixel) const;
};

} // namespace skin
