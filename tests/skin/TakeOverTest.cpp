// Which controls the skin takes over, when, and how it gives them back.
#include "SkinFixture.h"

#include "skin/FlatStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QTableView>

namespace {

using TakeOver = SkinFixture;

// Subclasses with their own meta-object. The tests expect the skin to leave them alone, so
// deriving from a handled class is not enough to be taken over.
class DerivedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

class DerivedGlyphButton : public window::GlyphButton {
    Q_OBJECT
public:
    using window::GlyphButton::GlyphButton;
};

// A form with a Cancel button, standing in for the report's progress window.
std::unique_ptr<QWidget> formWithCancel(QPushButton** cancel)
{
    // A separate top-level widget, not a child of the fixture's form. The caller owns it and
    // receives its button through cancel.
    auto other = std::make_unique<QWidget>();
    *cancel = new QPushButton(QStringLiteral("Cancel"), other.get());
    return other;
}

} // namespace

TEST_F(TakeOver, TheKindsItHandlesPlacedDirectlyOnTheForm)
{
    auto* derived = new DerivedButton(QStringLiteral("Derived"), form.get());
    auto* derivedGlyph = new DerivedGlyphButton(form.get());
    auto* check = new QCheckBox(form.get());
    auto* table = new QTableView(form.get());
    auto* panel = new QFrame(form.get());
    auto* onPanel = new QPushButton(panel);
    auto* tagged = new QPushButton(form.get());
    tagged->setProperty("Tag", 999);
    auto* otherTag = new QPushButton(form.get());
    otherTag->setProperty("Tag", 998);
    activate();

    // Only direct children of the form of the handled classes are taken: not the button on the
    // panel, not the combo's own line edit, and not the button tagged 999, though the one tagged
    // 998 is taken. Each taken control gets the skin's style and hover events.
    const std::vector<std::pair<QWidget*, bool>> cases{
        {button, true},       {glyphButton, true}, {combo, true},         {edit, true},
        {label, false},       {derived, false},    {derivedGlyph, false}, {check, false},
        {table, false},       {panel, false},      {onPanel, false},      {tagged, false},
        {otherTag, true},     {combo->lineEdit(), false}};
    for (const auto& [control, taken] : cases) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(skin->takenOver(control), taken);
        EXPECT_EQ(control->style() == &skin->style(), taken);
        if (taken) {
            EXPECT_TRUE(control->testAttribute(Qt::WA_Hover)) << "hover on";
        }
    }
}

TEST_F(TakeOver, NothingOnAFormTaggedToBeLeftAlone)
{
    // Tag 999 on the form itself keeps all of its controls out.
    form->setProperty("Tag", 999);
    activate();
    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(combo), static_cast<QWidget*>(edit)})
        EXPECT_FALSE(skin->takenOver(control));
}

TEST_F(TakeOver, OnlyTheKindsAmongXPControls)
{
    // The xc flags choose the kinds; here glyph buttons and edit boxes are left out.
    skin->setXPControls(skin::TFlatSkin::xcButton | skin::TFlatSkin::xcCombo);
    activate();
    EXPECT_TRUE(skin->takenOver(button));
    EXPECT_TRUE(skin->takenOver(combo));
    EXPECT_FALSE(skin->takenOver(glyphButton));
    EXPECT_FALSE(skin->takenOver(edit));
}

TEST_F(TakeOver, TheControlsThereWhenActivatedOnly)
{
    EXPECT_FALSE(skin->takenOver(button)) << "not before it is active";
    activate();
    // Created after activation, so it is not taken over.
    auto* later = new QPushButton(form.get());
    EXPECT_TRUE(skin->takenOver(button));
    EXPECT_FALSE(skin->takenOver(later));
}

TEST_F(TakeOver, LabelsKeepTheirLook)
{
    form->show();
    const QImage before = shot(label);
    activate();
    enter(label);
    EXPECT_EQ(label->style(), QApplication::style());
    // The label keeps the application style, and its pixels stay the same even after an Enter.
    EXPECT_EQ(shot(label), before);
}

TEST_F(TakeOver, AtTheEndOfLoadingTheOtherFormsWithoutASkinOfTheirOwn)
{
    QPushButton* cancel = nullptr;
    QPushButton* skinnedButton = nullptr;
    QPushButton* taggedFormButton = nullptr;
    auto progress = formWithCancel(&cancel);
    auto skinned = formWithCancel(&skinnedButton);
    auto* ownSkin = new skin::TFlatSkin(skinned.get());
    auto tagged = formWithCancel(&taggedFormButton);
    tagged->setProperty("Tag", 999);

    activate();
    EXPECT_FALSE(skin->takenOver(cancel)) << "not until the end of loading";
    // loaded takes over the top-level forms that exist at that moment. It skips one with a
    // TFlatSkin of its own and one tagged 999, and forms created afterwards keep the application
    // style.
    skin->loaded();
    QPushButton* madeLater = nullptr;
    auto preview = formWithCancel(&madeLater);

    EXPECT_TRUE(skin->takenOver(cancel));
    EXPECT_EQ(cancel->style(), &skin->style());
    EXPECT_FALSE(skin->takenOver(skinnedButton));
    EXPECT_FALSE(ownSkin->takenOver(skinnedButton)) << "that skin is not active";
    EXPECT_FALSE(skin->takenOver(taggedFormButton));
    EXPECT_FALSE(skin->takenOver(madeLater));
    EXPECT_EQ(madeLater->style(), QApplication::style());
}

TEST_F(TakeOver, AnInactiveSkinTakesNothingAtTheEndOfLoading)
{
    QPushButton* cancel = nullptr;
    auto progress = formWithCancel(&cancel);
    // Without activation, loaded takes nothing, either on other forms or on this one.
    skin->loaded();
    EXPECT_FALSE(skin->takenOver(cancel));
    EXPECT_FALSE(skin->takenOver(button));
}

TEST_F(TakeOver, GoingAwayGivesTheControlsTheirLookBack)
{
    QPushButton* cancel = nullptr;
    auto progress = formWithCancel(&cancel);
    activate();
    skin->loaded();
    ASSERT_TRUE(skin->takenOver(cancel));

    // Destroying the form destroys the skin, which must give the application style back to
    // controls on other forms so they still paint.
    form.reset(); // the skin goes with its form
    EXPECT_EQ(cancel->style(), QApplication::style());
    progress->show();
    EXPECT_FALSE(progress->grab().isNull()) << "the other form still paints";
}

TEST_F(TakeOver, DeactivatedGivesTheControlsBack)
{
    activate();
    // Deactivating hands the button back its application style.
    skin->setActive(false);
    EXPECT_FALSE(skin->takenOver(button));
    EXPECT_EQ(button->style(), QApplication::style());
}

#include "TakeOverTest.moc"
