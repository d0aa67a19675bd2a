// The colour rules of the flat look, worked out without painting.
#include "skin/SkinColors.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <string>

using skin::SkinColors;

namespace {

// A palette whose roles are far apart, so that a colour mixed from the wrong role shows.
QPalette distinctPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(200, 120, 40));
    palette.setColor(QPalette::Highlight, QColor(20, 60, 180));
    palette.setColor(QPalette::Dark, QColor(90, 90, 30));
    palette.setColor(QPalette::Base, QColor(240, 250, 200));
    palette.setColor(QPalette::ButtonText, QColor(10, 20, 30));
    return palette;
}

// colour lies strictly between base and white (a tint) or base and black (a shade), channel by
// channel and in proportion, so it keeps base's hue.
testing::AssertionResult mixedToward(const QColor& colour, const QColor& base, int target)
{
    // For each channel, s is the share of the way from base toward target. For example, 100 to 178
    // toward 255 gives 78/155 ≈ 0.50. A channel already at target is skipped, each s must lie
    // strictly between 0 and 1, and each must be within 0.02 of the previous s.
    const int from[] = {base.red(), base.green(), base.blue()};
    const int to[] = {colour.red(), colour.green(), colour.blue()};
    // −1 marks that no share is known yet. If every channel of base already sits at target,
    // nothing is checked and the check succeeds.
    double share = -1;
    for (int i = 0; i < 3; ++i) {
        if (from[i] == target)
            continue;
        const double s = double(to[i] - from[i]) / (target - from[i]);
        if (s <= 0 || s >= 1)
            return testing::AssertionFailure() << colour.name().toStdString() << " is not between "
                                               << base.name().toStdString() << " and " << target;
        if (share >= 0 && std::abs(s - share) > 0.02)
            return testing::AssertionFailure() << colour.name().toStdString() << " leaves the hue of "
                                               << base.name().toStdString();
        share = s;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult tintOf(const QColor& colour, const QColor& base) { return mixedToward(colour, base, 255); }
testing::AssertionResult shadeOf(const QColor& colour, const QColor& base) { return mixedToward(colour, base, 0); }

} // namespace

// Amounts are percentages clamped to 0–100, and alpha is kept. Tint 50 takes 100, 0, 200 to 177.5,
// 127.5, 227.5, shown as 178, 128, 228. Shade 25 keeps 75% of each channel: 75, 0, 150.
TEST(SkinColours, TintsAndShadesMixTowardWhiteAndBlackKeepingAlpha)
{
    const QColor colour(100, 0, 200, 128);
    EXPECT_EQ(SkinColors::tint(colour, 0), colour);
    EXPECT_EQ(SkinColors::tint(colour, 100), QColor(255, 255, 255, 128));
    EXPECT_EQ(SkinColors::shade(colour, 100), QColor(0, 0, 0, 128));
    EXPECT_EQ(SkinColors::tint(colour, 50), QColor(178, 128, 228, 128)) << "rounded to the nearest step";
    EXPECT_EQ(SkinColors::shade(colour, 25), QColor(75, 0, 150, 128));
    EXPECT_EQ(SkinColors::tint(colour, 150), SkinColors::tint(colour, 100)) << "clamped";
    EXPECT_EQ(SkinColors::shade(colour, -5), colour) << "clamped";
}

// Depth 32 selects the tinted colours, and the dim level of 30 becomes glyphFade. Each colour is
// checked against the palette role it must be mixed from or equal to.
TEST(SkinColours, EachColourFollowsItsOwnPaletteRole)
{
    const QPalette palette = distinctPalette();
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor window = palette.color(QPalette::Base);
    const SkinColors c = SkinColors::of(palette, 32, 30);

    EXPECT_TRUE(tintOf(c.face, face));
    EXPECT_TRUE(tintOf(c.outline, shadow));
    EXPECT_TRUE(tintOf(c.hotOutline, highlight));
    EXPECT_TRUE(shadeOf(c.edge, face));
    EXPECT_TRUE(shadeOf(c.silhouette, face));
    EXPECT_EQ(c.listHotFrame, highlight);
    EXPECT_TRUE(tintOf(c.listFocusFrame, highlight));
    EXPECT_EQ(c.dropButton, face);
    // The three lit drop-button colours are all tints of Highlight, yet each must differ from the
    // others.
    for (const QColor& lit : {c.dropButtonHot, c.dropButtonFocused, c.dropButtonOpen})
        EXPECT_TRUE(tintOf(lit, highlight));
    EXPECT_NE(c.dropButtonHot, c.dropButtonFocused);
    EXPECT_NE(c.dropButtonHot, c.dropButtonOpen);
    EXPECT_NE(c.dropButtonFocused, c.dropButtonOpen);
    EXPECT_EQ(c.arrow, palette.color(QPalette::ButtonText));
    EXPECT_EQ(c.editBorder, shadow);
    EXPECT_TRUE(shadeOf(c.editRing, window));
    EXPECT_TRUE(tintOf(c.editHotRing, highlight));
    EXPECT_EQ(c.glyphFade, 30);
    // The darker edge and the silhouette stand out from the face they lie on.
    EXPECT_LT(c.edge.lightness(), c.face.lightness());
    EXPECT_LT(c.silhouette.lightness(), c.face.lightness());
}

// Only the colours taken from Highlight move; the face, made from Button, must stay the same.
TEST(SkinColours, FollowAChangedPalette)
{
    QPalette palette = distinctPalette();
    const SkinColors before = SkinColors::of(palette, 24, 30);
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    const SkinColors after = SkinColors::of(palette, 24, 30);
    EXPECT_TRUE(tintOf(after.hotOutline, QColor(200, 0, 0)));
    EXPECT_EQ(after.listHotFrame, QColor(200, 0, 0));
    EXPECT_EQ(after.face, before.face) << "the button face did not change";
}

// depth is the bits per pixel handed to SkinColors::of, and tinted says whether mixed colours are
// expected.
struct DepthCase {
    int depth;
    bool tinted;
};

class SkinColoursAtDepth : public testing::TestWithParam<DepthCase> {};

// Below 16 bits, each mixed colour falls back to the plain role it comes from and the glyph fade
// drops to 0. A depth of 15 is still below that line.
TEST_P(SkinColoursAtDepth, TintOnlyFromSixteenBitsPerPixel)
{
    const QPalette palette = distinctPalette();
    const SkinColors c = SkinColors::of(palette, GetParam().depth, 30);
    if (GetParam().tinted) {
        EXPECT_TRUE(tintOf(c.face, palette.color(QPalette::Button)));
        EXPECT_EQ(c.glyphFade, 30);
        return;
    }
    // The plain colours each tint or shade is mixed from, and an unfaded glyph.
    EXPECT_EQ(c.face, palette.color(QPalette::Button));
    EXPECT_EQ(c.outline, palette.color(QPalette::Dark));
    EXPECT_EQ(c.hotOutline, palette.color(QPalette::Highlight));
    EXPECT_EQ(c.edge, palette.color(QPalette::Dark));
    EXPECT_EQ(c.listFocusFrame, palette.color(QPalette::Highlight));
    for (const QColor& lit : {c.dropButtonHot, c.dropButtonFocused, c.dropButtonOpen})
        EXPECT_EQ(lit, palette.color(QPalette::Highlight));
    EXPECT_EQ(c.editHotRing, palette.color(QPalette::Highlight));
    EXPECT_NE(c.editRing, palette.color(QPalette::Base)) << "the ring still shows on the box";
    EXPECT_EQ(c.glyphFade, 0);
    EXPECT_EQ(c.fadedGlyph(QColor(0, 0, 255)), QColor(0, 0, 255));
}

// The name function labels the instances Bits1 to Bits32 after their depth.
INSTANTIATE_TEST_SUITE_P(Depths, SkinColoursAtDepth,
                         testing::Values(DepthCase{1, false}, DepthCase{4, false}, DepthCase{8, false},
                                         DepthCase{15, false}, DepthCase{16, true}, DepthCase{24, true},
                                         DepthCase{32, true}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return "Bits" + std::to_string(info.param.depth);
                         });

// A fade of 30 matches a tint by 30 toward white: 255 × 0.3 = 76.5 is shown as 77, and a channel
// at 255 stays there. A dim level of 0 leaves any colour unchanged.
TEST(SkinColours, GlyphFadesByTheDimLevelTowardWhite)
{
    const SkinColors c = SkinColors::of(distinctPalette(), 32, 30);
    EXPECT_EQ(c.fadedGlyph(QColor(0, 0, 0)), QColor(77, 77, 77));
    EXPECT_EQ(c.fadedGlyph(QColor(0, 0, 255)), QColor(77, 77, 255));
    EXPECT_EQ(c.fadedGlyph(Qt::white), QColor(Qt::white));
    EXPECT_EQ(SkinColors::of(distinctPalette(), 32, 0).fadedGlyph(QColor(10, 20, 30)), QColor(10, 20, 30));
}
