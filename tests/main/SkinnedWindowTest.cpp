// The window's skin: its stored settings, the controls it takes over, the total box's height,
// the print-preview button focused and hot at start, and the other forms at the end of loading.
#include "MainWindowFixture.h"

#include "grid/DbGrid.h"
#include "main/ComboBox.h"
#include "report/core/PreparedReport.h"
#include "report/gui/PreviewWindow.h"
#include "report/gui/PreviewWindowShower.h"
#include "report/gui/ProgressWindow.h"
#include "skin/FlatStyle.h"
#include "skin/TFlatSkin.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// SetUp writes the tables but does not start the window, so a test can make objects before
// start(), as the progress-window test does.
class SkinnedWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeTables({purchaseRow("K1")}, {salesRow("K1"), salesRow("K2")});
    }

    // The keyboard, focus and glyph checks need an active window, and processEvents lets the focus
    // and paint events settle before any check.
    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QApplication::processEvents();
    }

    // Enter must be sent as a QEnterEvent carrying local, window and global positions, while Leave
    // needs only a plain event; sendEvent delivers each at once, before the next check.
    static void send(QWidget* control, QEvent::Type type)
    {
        if (type == QEvent::Enter) {
            QEnterEvent event(QPointF(2, 2), QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(control, &event);
        } else {
            QEvent event(type);
            QApplication::sendEvent(control, &event);
        }
    }

    // Whether the print-preview glyph is drawn in full colour (hot) or faded (at rest); fails
    // when it is neither. Glyph and caption are centred together, 4 pixels apart.
    testing::AssertionResult glyphHot(bool hot)
    {
        QPushButton* button = form->BitBtn21;
        // The window is grabbed over the button's rectangle, mapped into window coordinates, so
        // the pixels compared are those the skin actually painted.
        const QImage shot = form->grab(QRect(button->mapTo(form.get(), QPoint()), button->size())).toImage();
        const QImage glyph = button->icon().pixmap(16, 16, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        // The caption is measured with mnemonic handling, so the ampersand in "&打印阅览" adds no
        // width.
        const int caption = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text()).width();
        // The glyph and caption are centred as one block; with the 100 by 28 button, the glyph's
        // top is (28 - 16) / 2 = 6, and its left is half of 100 minus 16, the spacing and the
        // caption width.
        const QPoint at((button->width() - 16 - skin::FlatStyle::glyphSpacing - caption) / 2, (button->height() - 16) / 2);
        const skin::SkinColors colours = form->xmPer->style().colours(button->palette(), button);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor original = glyph.pixelColor(x, y);
                // Fully transparent glyph pixels show the button's background, so they say nothing
                // about hot or faded.
                if (original.alpha() == 0)
                    continue;
                const QColor expected = hot ? original : colours.fadedGlyph(original);
                const QColor drawn = shot.pixelColor(at + QPoint(x, y));
                // Only RGB is compared, because the grab and the glyph image need not agree on
                // alpha.
                if (drawn.rgb() != expected.rgb())
                    return testing::AssertionFailure() << "glyph pixel " << x << "," << y << " is "
                                                       << drawn.name().toStdString() << ", not "
                                                       << expected.name().toStdString();
            }
        return testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(SkinnedWindow, ReadsItsStoredSettings)
{
    start();
    ASSERT_NE(form->xmPer, nullptr);
    const skin::TFlatSkin& skin = *form->xmPer;
    EXPECT_EQ(skin.parent(), form.get()) << "owned by the window";
    EXPECT_TRUE(skin.active());
    EXPECT_TRUE(skin.useSystemColors());
    EXPECT_EQ(skin.dimLevel(), 30);
    EXPECT_EQ(skin.grayLevel(), 10);
    EXPECT_EQ(skin.xpControls(), skin::TFlatSkin::xcCombo | skin::TFlatSkin::xcEdit | skin::TFlatSkin::xcButton
                                     | skin::TFlatSkin::xcBitBtn);

    const QVariantMap font = skin.menuSetting("Font").toMap();
    EXPECT_EQ(font.value("Name"), "Tahoma");
    EXPECT_EQ(font.value("Height"), -11);
    EXPECT_EQ(font.value("Color"), "clMenuText");
    EXPECT_EQ(font.value("Charset"), "GB2312_CHARSET");
    EXPECT_TRUE(font.value("Style").toList().isEmpty());
    const std::vector<std::pair<const char*, QVariant>> settings{
        {"Color", "clBtnFace"},          {"IconBackColor", "clBtnFace"},       {"MenuBarColor", "clBtnFace"},
        {"SeparatorColor", "clBtnFace"}, {"SelectColor", "clHighlight"},      {"SelectBorderColor", "clHighlight"},
        {"CheckedColor", "clHighlight"}, {"SelectFontColor", "clMenuText"},   {"DisabledColor", "clInactiveCaption"},
        {"IconWidth", 24},               {"DrawSelect", true},                {"DrawMenuBar", false},
        {"UseDimColor", false},          {"OverrideOwnerDraw", false},        {"Gradient", false},
        {"FlatMenu", false},             {"AutoDetect", false}};
    for (const auto& [name, value] : settings)
        EXPECT_EQ(skin.menuSetting(name), value) << name;
}

// Every child widget is checked both ways: the four listed controls must be taken over, and every
// other child must not be.
TEST_F(SkinnedWindow, TakesOverTheButtonsTheBatchListAndTheTotalBoxOnly)
{
    start();
    const std::vector<QWidget*> taken{form->BitBtn21, form->Button1, form->ComboBox1, form->Edit1};
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool expected = std::find(taken.begin(), taken.end(), control) != taken.end();
        EXPECT_EQ(form->xmPer->takenOver(control), expected) << control->objectName().toStdString();
    }
    // The labels and grids also keep the application's own style object.
    for (QWidget* untouched : std::initializer_list<QWidget*>{form->Label4, form->Label2, form->Label3,
                                                              form->DBGrid1, form->DBGrid2})
        EXPECT_EQ(untouched->style(), QApplication::style()) << untouched->objectName().toStdString();
}

// Before the window is shown the total box has its stored 21-pixel height; after the first paint
// it is 19 pixels tall at the same place, and its text is untouched.
TEST_F(SkinnedWindow, TotalBoxIsTwoPixelsLowerOnceFirstPainted)
{
    start();
    EXPECT_EQ(form->Edit1->geometry(), QRect(328, 400, 161, 21));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    EXPECT_EQ(form->Edit1->geometry(), QRect(328, 400, 161, 19));
    EXPECT_EQ(form->Edit1->text(), "Edit1");
}

// Focus alone makes the glyph hot at start; a mouse Enter keeps it hot, and the Leave that follows
// fades it even though the button still has focus.
TEST_F(SkinnedWindow, PrintButtonStartsFocusedAndHotUntilTheMouseHasPassed)
{
    start();
    showActive();
    ASSERT_EQ(QApplication::focusWidget(), form->BitBtn21);
    EXPECT_TRUE(glyphHot(true));
    send(form->BitBtn21, QEvent::Enter);
    EXPECT_TRUE(glyphHot(true));
    send(form->BitBtn21, QEvent::Leave);
    EXPECT_TRUE(glyphHot(false));
    EXPECT_TRUE(form->BitBtn21->hasFocus());
}

// Tab moves the focus from BitBtn21 to Button1, and losing the focus alone is enough to fade the
// glyph.
TEST_F(SkinnedWindow, PrintButtonStopsBeingHotWhenTheFocusMoves)
{
    start();
    showActive();
    QTest::keyClick(form->BitBtn21, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    EXPECT_TRUE(glyphHot(false));
}

// Each case gives the name of the test instance and the key, with its modifiers, that should click
// the focused button.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ButtonKeys : public SkinnedWindow, public testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeys, ClickTheFocusedButton)
{
    start();
    showActive();
    // The cast gives the initializer list a single element type; each button gets its own spy, so
    // exactly one click is counted per key press.
    for (QPushButton* button : {static_cast<QPushButton*>(form->BitBtn21), form->Button1}) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus();
        QTest::keyClick(button, GetParam().key, GetParam().modifiers);
        EXPECT_EQ(clicked.count(), 1) << button->objectName().toStdString();
    }
    EXPECT_TRUE(boxes.empty());
    // Clicking Button1 ran the query on the start-up key K1, so the sales grid keeps only the K1
    // row of the two written.
    EXPECT_EQ(column(*form->ADOQuery2, "LDLP_NO"), (std::vector<std::string>{"K1"})) << "the query ran";
}

// The last argument names each instance after the case, giving names such as
// Keys/ButtonKeys.ClickTheFocusedButton/Return.
INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeys,
                         testing::Values(KeyCase{"Space", Qt::Key_Space, Qt::NoModifier},
                                         KeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                         KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(SkinnedWindow, EnterWithAModifierClicksNothing)
{
    start();
    showActive();
    QSignalSpy clicked(form->BitBtn21, &QAbstractButton::clicked);
    QTest::keyClick(form->BitBtn21, Qt::Key_Return, Qt::ControlModifier);
    // Return with Ctrl held must not click, unlike the plain and keypad Enter cases above.
    EXPECT_EQ(clicked.count(), 0);
}

// The skin takes over the progress window's cancel button, made before start(), but not a button
// made after it; the progress line keeps the application style throughout.
TEST_F(SkinnedWindow, TakesOverTheProgressWindowMadeBeforeItButNoFormMadeAfter)
{
    report::ProgressWindow progress;
    start();
    QWidget later;
    auto* close = new QPushButton(QStringLiteral("Close"), &later);

    EXPECT_TRUE(form->xmPer->takenOver(progress.cancelButton()));
    EXPECT_EQ(progress.cancelButton()->style(), &form->xmPer->style());
    EXPECT_EQ(progress.progressLine()->style(), QApplication::style());
    EXPECT_FALSE(form->xmPer->takenOver(close));
    EXPECT_EQ(close->style(), QApplication::style());

    // Destroying the window gives the cancel button the application style back.
    form.reset();
    EXPECT_EQ(progress.cancelButton()->style(), QApplication::style()) << "its own look back when the window goes";
}

TEST_F(SkinnedWindow, LeavesThePreviewWindowAlone)
{
    start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Placement is written to a temporary file, and the opener hook replaces actually showing the
    // preview, so the test only counts the opening and inspects the preview's controls.
    form->previewShower().setSettingsFile(dir.filePath(QStringLiteral("placement.ini")));
    int opened = 0;
    form->previewShower().setOpener([&](report::PreviewWindow& preview) {
        ++opened;
        for (QWidget* control : preview.findChildren<QWidget*>())
            EXPECT_NE(control->style(), &form->xmPer->style()) << control->metaObject()->className();
    });
    // An empty prepared report is enough, since only the styles of the preview's controls are
    // checked.
    form->previewShower().show(report::PreparedReport{}, *form->frReport1);
    EXPECT_EQ(opened, 1);
}
