// Pixel probes of the flat look: each kind of control the skin takes over, in each of its states,
// grabbed from its offscreen form.
#include "SkinFixture.h"

#include "skin/FlatStyle.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

using skin::SkinColors;

namespace {

// States that put() can drive a control into. Pressed is only for push buttons and Open only for
// combo boxes, because put casts the control to that class without a check.
enum class State { Rest, Hot, Focused, Pressed, Open };

// Each test here starts with the skin active and the form shown as the active window. The focus
// sits on the form itself, so no control starts hot or focused.
class FlatLook : public SkinFixture {
protected:
    void SetUp() override
    {
        // The base SetUp builds the form and the inactive skin. The skin is made active before the
        // form is shown, so the controls are taken over before they are first shown.
        SkinFixture::SetUp();
        activate();
        showActive();
        form->setFocus(); // no control starts focused
        QApplication::processEvents();
    }

    // Rest changes nothing and relies on the starting state from SetUp. Hot and Focused use the
    // fixture's synthetic Enter and Leave, while Pressed and Open call the control's own API.
    void put(QWidget* control, State state)
    {
        switch (state) {
        case State::Rest:
            break;
        case State::Hot:
            enter(control);
            break;
        case State::Focused:
            // Hot from the moment the focus arrives; the mouse passing over ends that.
            control->setFocus(Qt::TabFocusReason);
            enter(control);
            leave(control);
            // A failed ASSERT here returns from put only, so the calling test still goes on to its
            // own checks.
            ASSERT_TRUE(control->hasFocus());
            break;
        case State::Pressed:
            static_cast<QPushButton*>(control)->setDown(true);
            break;
        case State::Open:
            static_cast<QComboBox*>(control)->showPopup();
            break;
        }
    }

    // Whether any pixel of image has the given colour.
    static bool anyPixel(const QImage& image, const QColor& colour)
    {
        // Compares rgb() values, so alpha plays no part. The scan stops at the first match, and an
        // empty image gives false.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    }
};

} // namespace

// One row of the button table. name becomes the test's suffix, and lit and pressed choose the
// colours the probes expect.
struct ButtonCase {
    const char* name;
    State state;
    bool lit;     // outline in the highlight's tint
    bool pressed; // darker edge at the top and left
};

class FlatButton : public FlatLook, public testing::WithParamInterface<ButtonCase> {};

TEST_P(FlatButton, FlatFaceWithRoundedCornersAndItsOutlineAndEdge)
{
    // The same probes run on the 75 × 25 plain button and on the 40 × 28 glyph button, which is
    // driven as a push button.
    for (QPushButton* target : {button, static_cast<QPushButton*>(glyphButton)}) {
        SCOPED_TRACE(target->metaObject()->className());
        put(target, GetParam().state);
        const QImage image = shot(target);
        const SkinColors c = colours(target);
        const int w = image.width(), h = image.height();
        const QColor outline = GetParam().lit ? c.hotOutline : c.outline;

        // The corners are cut: the form's colour shows there.
        for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(pixel(image, corner.x(), corner.y()), name(formColour)) << corner.x() << "," << corner.y();
        // These are the mid-points of the four sides, plus (1, 1) and (w − 2, h − 2) on the
        // rounded corners. For the 75 × 25 button the sides give (37, 0), (37, 24), (0, 12) and
        // (74, 12).
        for (const QPoint onOutline : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2),
                                       QPoint(1, 1), QPoint(w - 2, h - 2)})
            EXPECT_EQ(pixel(image, onOutline.x(), onOutline.y()), name(outline))
                << onOutline.x() << "," << onOutline.y();
        // x = 3 lies past the outline at column 0 and the edge probed at column 1, so it falls on
        // the face.
        EXPECT_EQ(pixel(image, 3, h / 2), name(c.face));

        // Pressing swaps the darker edge from the bottom and right to the top and left. The probes
        // at x = 4 keep clear of the rounded corners.
        const QColor topLeft = GetParam().pressed ? c.edge : c.face;
        const QColor bottomRight = GetParam().pressed ? c.face : c.edge;
        EXPECT_EQ(pixel(image, 1, h / 2), name(topLeft));
        EXPECT_EQ(pixel(image, 4, 1), name(topLeft));
        EXPECT_EQ(pixel(image, w - 2, h / 2), name(bottomRight));
        EXPECT_EQ(pixel(image, 4, h - 2), name(bottomRight));

        // Each button is put back at rest before the next is driven, so the second grab does not
        // inherit the first one's state.
        target->setDown(false);
        leave(target);
    }
}

// Focused is lit like Hot even though put has already moved the mouse over and away. Only Pressed
// expects the swapped edge.
INSTANTIATE_TEST_SUITE_P(States, FlatButton,
                         testing::Values(ButtonCase{"Rest", State::Rest, false, false},
                                         ButtonCase{"Hot", State::Hot, true, false},
                                         ButtonCase{"Focused", State::Focused, true, false},
                                         ButtonCase{"Pressed", State::Pressed, false, true}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// This is an exact match: at least one caption pixel must carry the set ButtonText colour
// unblended.
TEST_F(FlatLook, ButtonCaptionIsDrawnInTheButtonsTextColour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(200, 0, 0));
    button->setPalette(palette);
    EXPECT_TRUE(anyPixel(shot(button), QColor(200, 0, 0)));
}

// Only this button's palette changes. The hot face must then be the new Button colour tinted 50
// toward white, and the hot outline must lean red after the new Highlight.
TEST_F(FlatLook, ButtonFollowsAChangedPalette)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, QColor(250, 200, 0));
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    button->setPalette(palette);
    enter(button);
    const QImage image = shot(button);
    EXPECT_EQ(pixel(image, 3, image.height() / 2), name(SkinColors::tint(QColor(250, 200, 0), 50)));
    EXPECT_EQ(pixel(image, image.width() / 2, 0), name(colours(button).hotOutline));
    EXPECT_TRUE(colours(button).hotOutline.red() > colours(button).hotOutline.blue());
}

// The glyph: its normal cell only, its bottom-left colour transparent.
TEST_F(FlatLook, GlyphAtRestIsFadedWithoutSilhouette)
{
    // glyphSquare spans (16, 10) to (23, 17), so its centre() is (19, 13). The centred 16 × 16
    // cell sits at (12, 6), which puts (13, 7) on the cell's transparent colour and (25, 19) where
    // the hot silhouette would fall.
    const QImage image = shot(glyphButton);
    const SkinColors c = colours(glyphButton);
    const QPoint inside = glyphSquare.center();
    EXPECT_EQ(pixel(image, inside.x(), inside.y()), name(c.fadedGlyph(glyphBlue)));
    EXPECT_EQ(pixel(image, glyphSquare.right() + 2, glyphSquare.bottom() + 2), name(c.face));
    EXPECT_EQ(pixel(image, glyphSquare.left() - 3, glyphSquare.top() - 3), name(c.face)) << "transparent colour";
    // setNumGlyphs(2) splits the 32-pixel-wide image into two 16-pixel cells, and the green second
    // cell must not appear.
    EXPECT_FALSE(anyPixel(image, Qt::green)) << "the disabled cell is never drawn";
    EXPECT_FALSE(anyPixel(image, QColor(255, 0, 255)));
    EXPECT_FALSE(anyPixel(image, glyphBlue));
}

// When hot, the glyph is drawn unfaded over a silhouette in the face's shade.
TEST_F(FlatLook, HotGlyphIsFullColourOverADarkerSilhouette)
{
    enter(glyphButton);
    const QImage image = shot(glyphButton);
    const SkinColors c = colours(glyphButton);
    const QPoint inside = glyphSquare.center();
    EXPECT_EQ(pixel(image, inside.x(), inside.y()), name(glyphBlue));
    // The silhouette lies two pixels right and down, under the glyph.
    EXPECT_EQ(pixel(image, glyphSquare.right() + 2, glyphSquare.bottom() + 2), name(c.silhouette));
    // (26, 20), one step past the silhouette's corner, is face again, so the silhouette's offset
    // is exactly two pixels.
    EXPECT_EQ(pixel(image, glyphSquare.right() + 3, glyphSquare.bottom() + 3), name(c.face));
    // The glyph's own corner pixel is blue, so the glyph is painted over the silhouette.
    EXPECT_EQ(pixel(image, glyphSquare.left() + 1, glyphSquare.top() + 1), name(glyphBlue));
    EXPECT_EQ(pixel(image, glyphSquare.left() - 3, glyphSquare.top() - 3), name(c.face)) << "transparent colour";
    EXPECT_FALSE(anyPixel(image, Qt::green));
    EXPECT_FALSE(anyPixel(image, QColor(255, 0, 255)));

    leave(glyphButton);
    EXPECT_EQ(pixel(shot(glyphButton), inside.x(), inside.y()), name(c.fadedGlyph(glyphBlue)));
}

// Focus arriving brings the hot look, but put's Enter and Leave end it, so the glyph is faded
// while still focused.
TEST_F(FlatLook, FocusedGlyphIsFadedOnceTheMouseHasPassed)
{
    put(glyphButton, State::Focused);
    const QPoint inside = glyphSquare.center();
    EXPECT_EQ(pixel(shot(glyphButton), inside.x(), inside.y()), name(colours(glyphButton).fadedGlyph(glyphBlue)));
}

// The probe reports 8 bits for every widget, so the plain roles are drawn: Button as the face,
// Dark as the top outline, and the glyph unfaded.
TEST_F(FlatLook, LowColourDepthDrawsPlainColoursAndAnUnfadedGlyph)
{
    skin->style().setDepthProbe([](const QWidget*) { return 8; });
    const QImage image = shot(glyphButton);
    const QPoint inside = glyphSquare.center();
    EXPECT_EQ(pixel(image, inside.x(), inside.y()), name(glyphBlue));
    EXPECT_EQ(pixel(image, 3, image.height() / 2), name(glyphButton->palette().color(QPalette::Button)));
    EXPECT_EQ(pixel(image, image.width() / 2, 0), name(glyphButton->palette().color(QPalette::Dark)));
}

// A null frame means the sample points must show the Base colour, that is, no frame is drawn.
struct ComboCase {
    const char* name;
    State state;
    QColor SkinColors::*frame; // null: no frame
    QColor SkinColors::*dropButton;
};

class FlatCombo : public FlatLook, public testing::WithParamInterface<ComboCase> {};

TEST_P(FlatCombo, FrameAndDropDownButton)
{
    put(combo, GetParam().state);
    const QImage image = shot(combo);
    // Closed straight after the grab, so the open list does not outlive this instance.
    combo->hidePopup();
    const SkinColors c = colours(combo);
    const int w = image.width(), h = image.height();
    const QColor base = combo->palette().color(QPalette::Base);
    const QColor frame = GetParam().frame ? c.*GetParam().frame : base;

    if (GetParam().state != State::Open) {
        for (const QPoint onFrame : {QPoint(0, h / 2), QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
            EXPECT_EQ(pixel(image, onFrame.x(), onFrame.y()), name(frame)) << onFrame.x() << "," << onFrame.y();
    }
    const QColor dropButton = c.*GetParam().dropButton;
    // These are the drop button's top right and bottom left, which for the 145 × 21 combo are
    // (142, 3) and (130, 18).
    EXPECT_EQ(pixel(image, w - 3, 3), name(dropButton));
    EXPECT_EQ(pixel(image, w - 15, h - 3), name(dropButton));
    // The small arrow points down from the button's middle.
    const QPoint middle(w - 9, (h - 1) / 2);
    // With the middle at (136, 10), row 9 is arrow at x 134 but not at 133, and row 11 is arrow at
    // 136 but not at 134, so the arrow narrows downward.
    EXPECT_EQ(pixel(image, middle.x() - 2, middle.y() - 1), name(c.arrow));
    EXPECT_EQ(pixel(image, middle.x(), middle.y() + 1), name(c.arrow));
    EXPECT_EQ(pixel(image, middle.x() - 2, middle.y() + 1), name(dropButton));
    EXPECT_EQ(pixel(image, middle.x() - 3, middle.y() - 1), name(dropButton));
}

// Rest and Open draw no frame. Hot and Focused each have their own frame and drop-button colours.
INSTANTIATE_TEST_SUITE_P(States, FlatCombo,
                         testing::Values(ComboCase{"Rest", State::Rest, nullptr, &SkinColors::dropButton},
                                         ComboCase{"Hot", State::Hot, &SkinColors::listHotFrame, &SkinColors::dropButtonHot},
                                         ComboCase{"Focused", State::Focused, &SkinColors::listFocusFrame,
                                                   &SkinColors::dropButtonFocused},
                                         ComboCase{"Open", State::Open, nullptr, &SkinColors::dropButtonOpen}),
                         [](const testing::TestParamInfo<ComboCase>& info) { return info.param.name; });

// Opening the list with the mouse, picking an entry and moving the mouse away: no Leave reaches
// the list, which goes by where the pointer really is once its popup has closed.
struct ClosedListCase {
    const char* name;
    bool pointerStays; // over the list when its popup closes, else far away
    bool tabAway;      // the focus then moves on to the total box
    QColor SkinColors::*frame; // null: no frame
    QColor SkinColors::*dropButton;

    // gtest prints a parameter through PrintTo in its messages, so only the case name is shown.
    friend void PrintTo(const ClosedListCase& c, std::ostream* os) { *os << c.name; }
};

class FlatComboClosed : public FlatLook, public testing::WithParamInterface<ClosedListCase> {};

// After the first Enter, no Enter or Leave is sent. Only the real cursor moves, the popup closes,
// and in some cases the focus is tabbed to the edit box.
TEST_P(FlatComboClosed, LooksByWhereThePointerIs)
{
    const ClosedListCase& c = GetParam();
    enter(combo);
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    QApplication::processEvents();
    const QPoint over = combo->mapToGlobal(combo->rect().center());
    // This point is (298, 198) in the form, well clear of the combo at (10, 50) to (154, 70).
    const QPoint far = form->mapToGlobal(QPoint(form->width() - 2, form->height() - 2));
    QCursor::setPos(c.pointerStays ? over : far);
    QApplication::processEvents();
    combo->hidePopup();
    QApplication::processEvents();
    if (c.tabAway)
        edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    const QImage image = shot(combo);
    const SkinColors colour = colours(combo);
    const int w = image.width(), h = image.height();
    const QColor frame = c.frame ? colour.*c.frame : combo->palette().color(QPalette::Base);
    EXPECT_EQ(pixel(image, 0, h / 2), name(frame));
    EXPECT_EQ(pixel(image, w / 2, h - 1), name(frame));
    EXPECT_EQ(pixel(image, w - 3, 3), name(colour.*c.dropButton));
}

// The pointer decides. Over the list, it stays hot whether or not the focus leaves. Away from it,
// the focused look holds until a tab moves the focus, and then it rests.
INSTANTIATE_TEST_SUITE_P(
    Pointer, FlatComboClosed,
    testing::Values(
        ClosedListCase{"AwayThenTabRests", false, true, nullptr, &SkinColors::dropButton},
        ClosedListCase{"AwayStillFocused", false, false, &SkinColors::listFocusFrame, &SkinColors::dropButtonFocused},
        ClosedListCase{"OverThenTabStaysHot", true, true, &SkinColors::listHotFrame, &SkinColors::dropButtonHot},
        ClosedListCase{"OverStaysHot", true, false, &SkinColors::listHotFrame, &SkinColors::dropButtonHot}),
    [](const testing::TestParamInfo<ClosedListCase>& info) { return info.param.name; });

// The combo's line edit must leave frame pixels at the left and top and clear the drop button. For
// this 145-wide combo, its right edge must be below 144 − dropButtonWidth.
TEST_F(FlatLook, ComboEditPartSitsInsideTheFrameLeftOfTheButton)
{
    const QRect part = combo->lineEdit()->geometry();
    EXPECT_GT(part.left(), 0);
    EXPECT_GT(part.top(), 0);
    EXPECT_LT(part.right(), combo->width() - 1 - skin::FlatStyle::dropButtonWidth);
    EXPECT_LT(part.bottom(), combo->height() - 1);
}

struct EditCase {
    const char* name;
    State state;
    QColor SkinColors::*ring;
};

class FlatEdit : public FlatLook, public testing::WithParamInterface<EditCase> {};

TEST_P(FlatEdit, ThinBorderWithARingInside)
{
    shot(edit); // the first paint flattens it
    put(edit, GetParam().state);
    const QImage image = shot(edit);
    const SkinColors c = colours(edit);
    const int w = image.width(), h = image.height();
    // Columns and rows 0 and h − 1 are the border, the next pixel in is the ring, and column w − 3
    // is already the Base background.
    EXPECT_EQ(pixel(image, 0, h / 2), name(c.editBorder));
    EXPECT_EQ(pixel(image, w / 2, h - 1), name(c.editBorder));
    EXPECT_EQ(pixel(image, 1, h / 2), name(c.*GetParam().ring));
    EXPECT_EQ(pixel(image, w / 2, 1), name(c.*GetParam().ring));
    EXPECT_EQ(pixel(image, w - 2, h / 2), name(c.*GetParam().ring));
    EXPECT_EQ(pixel(image, w - 3, h / 2), name(edit->palette().color(QPalette::Base)));
}

INSTANTIATE_TEST_SUITE_P(States, FlatEdit,
                         testing::Values(EditCase{"Rest", State::Rest, &SkinColors::editRing},
                                         EditCase{"Hot", State::Hot, &SkinColors::editHotRing},
                                         EditCase{"Focused", State::Focused, &SkinColors::editHotRing}),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

using EditFirstPaint = SkinFixture;

// Uses the bare fixture so each step is separate: unskinned paint, activation, first skinned
// paint, then a later paint. The box keeps its top at y = 90 and shrinks from 21 to 19 pixels once
// only.
TEST_F(EditFirstPaint, LosesTwoPixelsOfHeightKeepingItsTopAndText)
{
    shot(edit);
    EXPECT_EQ(edit->geometry(), QRect(10, 90, 161, 21)) << "an edit box the skin has not taken over";
    activate();
    EXPECT_EQ(edit->geometry(), QRect(10, 90, 161, 21)) << "not before it is painted";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    EXPECT_EQ(edit->geometry(), QRect(10, 90, 161, 19));
    EXPECT_EQ(edit->text(), "Edit1");

    edit->update();
    QApplication::processEvents();
    shot(edit);
    EXPECT_EQ(edit->geometry(), QRect(10, 90, 161, 19)) << "later paints leave it as it is";
}

// hot() counts the glyph as lit when its centre pixel is pure glyphBlue, the unfaded colour.
TEST_F(FlatLook, HotStateFollowsTheMouseAndTheFocus)
{
    const QPoint inside = glyphSquare.center();
    auto hot = [&] { return shot(glyphButton).pixelColor(inside).rgb() == glyphBlue.rgb(); };
    EXPECT_FALSE(hot());
    glyphButton->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(hot()) << "the focus arriving";
    enter(glyphButton);
    EXPECT_TRUE(hot());
    leave(glyphButton);
    EXPECT_FALSE(hot()) << "the mouse has entered and left";
    glyphButton->setFocus(Qt::TabFocusReason);
    button->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(hot()) << "the focus moving on";
    // With the mouse over the glyph button, focus arriving and leaving does not end the hot look;
    // only the Leave does.
    enter(glyphButton);
    glyphButton->setFocus(Qt::TabFocusReason);
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(hot()) << "the mouse is still over it";
    leave(glyphButton);
    EXPECT_FALSE(hot());
}
