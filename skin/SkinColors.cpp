/*
 * Works out the flat look's colours from a palette by moving each RGB channel a given percentage
 * toward white or black with integer arithmetic. `of` maps palette roles to fields, using the
 * plain colours on shallow displays and tints or shades otherwise. `fadedGlyph` then reuses `tint`
 * with the stored fade.
 */
#include "SkinColors.h"

#include <algorithm>

namespace skin {

namespace {

// Blends one channel. Adding ±50 before the truncating division rounds half away from `from`: with
// from 100, to 255 and 50 %, (155 × 50 + 50) / 100 = 78, giving 178.
int mix(int from, int to, int percent)
{
    // Rounded to the nearest step so that a tint of 0 % and of 100 % land exactly.
    return from + ((to - from) * percent + (to >= from ? 50 : -50)) / 100;
}

QColor mixed(const QColor& colour, int target, int percent)
{
    // Percents outside 0..100 are clamped first, so 150 acts as 100 and lands exactly on the
    // target.
    percent = std::clamp(percent, 0, 100);
    // The colour is converted to RGB first, so a colour held in another spec still gives channels
    // to mix.
    const QColor rgb = colour.toRgb();
    return QColor(mix(rgb.red(), target, percent), mix(rgb.green(), target, percent),
                  mix(rgb.blue(), target, percent), rgb.alpha());
}

} // namespace

QColor SkinColors::tint(const QColor& colour, int percent)
{
    return mixed(colour, 255, percent);
}

QColor SkinColors::shade(const QColor& colour, int percent)
{
    return mixed(colour, 0, percent);
}

SkinColors SkinColors::of(const QPalette& palette, int depth, int dimLevel)
{
    const QColor buttonFace = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor buttonShadow = palette.color(QPalette::Dark);
    const QColor window = palette.color(QPalette::Base);

    SkinColors c;
    c.arrow = palette.color(QPalette::ButtonText);
    c.editBorder = buttonShadow;
    c.listHotFrame = highlight;
    c.dropButton = buttonFace;
    // The early return skips every tint. Here the drop button's hot, focused and open colours all
    // collapse to the highlight, and `dimLevel` is ignored.
    if (depth < lowestTintedDepth) {
        c.face = buttonFace;
        c.outline = buttonShadow;
        c.hotOutline = highlight;
        c.edge = buttonShadow;
        c.silhouette = buttonShadow;
        c.listFocusFrame = highlight;
        c.dropButtonHot = c.dropButtonFocused = c.dropButtonOpen = highlight;
        c.editRing = buttonShadow;
        c.editHotRing = highlight;
        c.glyphFade = 0;
        return c;
    }
    c.face = tint(buttonFace, 50);
    c.outline = tint(buttonShadow, 40);
    c.hotOutline = tint(highlight, 20);
    c.edge = shade(buttonFace, 25);
    c.silhouette = shade(buttonFace, 40);
    c.listFocusFrame = tint(highlight, 50);
    c.dropButtonHot = tint(highlight, 60);
    c.dropButtonFocused = tint(highlight, 75);
    c.dropButtonOpen = tint(highlight, 40);
    c.editRing = shade(window, 12);
    c.editHotRing = tint(highlight, 40);
    // Clamped here as well as in `tint`, so the stored `glyphFade` itself always reads within
    // 0..100.
    c.glyphFade = std::clamp(dimLevel, 0, 100);
    return c;
}

QColor SkinColors::fadedGlyph(const QColor& pixel) const
{
    return tint(pixel, glyphFade);
}

} // namespace skin
