// The preview window: toolbar, zoom, painting only what is in view, closing, files, printing and
// the run's zoom and placement kept by the shower.
#include "PreviewFakes.h"

#include "report/gui/PageView.h"
#include "report/gui/PreviewWindow.h"
#include "report/gui/PreviewWindowShower.h"
#include "report/gui/TfrReport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using previewtest::FakeDialogs;
using previewtest::FakeMessages;

namespace {

// Every toolbar button of the preview. open() uses this set by default, so each button getter such
// as loadButton() or findButton() returns a real button in tests that don't pass their own set.
constexpr unsigned allButtons = report::pbZoom | report::pbLoad | report::pbSave | report::pbPrint | report::pbFind
                                | report::pbHelp | report::pbExit;

// Holds at most one window at a time. Each open() assigns a new window to the unique_ptr, which
// destroys the previous one, so a reference returned by an earlier open() must not be used after
// the next call.
class PreviewWindowTest : public ::testing::Test {
protected:
    // The fakes are handed to each window by reference. Because they are declared before `window`,
    // they are destroyed after it, so the window never outlives them.
    FakeDialogs dialogs;
    FakeMessages messages;
    std::unique_ptr<report::PreviewWindow> window;

    // With the default-constructed zoom, the window opens at 100%.
    // AZoomChoiceAppliesAtOnceAndIsAnnounced checks this by reading 96/25.4 pixels per millimetre
    // right after open().
    report::PreviewWindow& open(report::PreparedReport pages, unsigned buttons = allButtons,
                                report::PreviewZoom zoom = {})
    {
        report::PreviewWindow::Settings settings;
        settings.buttons = buttons;
        settings.zoom = zoom;
        window = std::make_unique<report::PreviewWindow>(std::move(pages), settings, dialogs, messages);
        // A fixed size of 800 by 600 keeps the geometry checks repeatable, such as a page at 200%
        // being wider than the window or at most two A4 pages being in view.
        window->resize(800, 600);
        // The window is shown so the viewport has its real size before any layout or paint is
        // checked.
        window->show();
        return *window;
    }
    // Paints the view now and returns the pages painted.
    std::vector<int> paint()
    {
        // grab() renders the viewport into a pixmap at once, so pagesPainted() reflects a paint of
        // the current scroll position rather than one still waiting in the event queue.
        window->view()->viewport()->grab();
        return window->view()->pagesPainted();
    }
};

// Returns the toolbar's button texts in action order. Actions whose widget is not a QToolButton,
// such as separators, fail the qobject_cast and are left out.
QStringList toolbarTexts(const report::PreviewWindow& window)
{
    QStringList texts;
    for (QAction* action : window.findChild<QToolBar*>()->actions())
        if (auto* button = qobject_cast<QToolButton*>(window.findChild<QToolBar*>()->widgetForAction(action)))
            texts << button->text();
    return texts;
}

TEST_F(PreviewWindowTest, ShowsTheSevenButtonsInOrderAndTheTenZooms)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(2));
    EXPECT_EQ(w.windowTitle(), "Preview");
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(w.isWindow());
    // The zoom button's text is the current zoom, so at the default zoom it reads "100%" rather
    // than a fixed label.
    EXPECT_EQ(toolbarTexts(w), (QStringList{"100%", "Load", "Save", "Print", "Find", "Help", "Exit"}));

    QStringList zooms;
    for (QAction* action : w.zoomButton()->menu()->actions())
        zooms << action->text();
    // The menu lists the seven percentages from largest to smallest, then the three fit modes.
    // AZoomChoiceAppliesAtOnceAndIsAnnounced relies on actions().at(0) being "200%".
    EXPECT_EQ(zooms, (QStringList{"200%", "150%", "100%", "75%", "50%", "25%", "10%", "Page width", "Whole page",
                                  "Two pages"}));
}

TEST_F(PreviewWindowTest, ShowsOnlyTheButtonsOfTheSet)
{
    // Only three flags are set, so only three buttons appear, and the getter of each missing
    // button returns nullptr instead of a hidden button.
    report::PreviewWindow& w = open(previewtest::numberedPages(1), report::pbZoom | report::pbPrint | report::pbExit);
    EXPECT_EQ(toolbarTexts(w), (QStringList{"100%", "Print", "Exit"}));
    EXPECT_EQ(w.loadButton(), nullptr);
}

TEST_F(PreviewWindowTest, PrintIsDisabledWhenTheSystemListsNoPrinter)
{
    // The printer flag is set before open(). The second window, opened with the flag set to true,
    // shows that Print is enabled or disabled according to this flag.
    dialogs.printers = false;
    report::PreviewWindow& w = open(previewtest::numberedPages(1));
    EXPECT_FALSE(w.printButton()->isEnabled());
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_TRUE(w.findButton()->isEnabled());
    EXPECT_TRUE(w.zoomButton()->isEnabled());

    dialogs.printers = true;
    report::PreviewWindow& with = open(previewtest::numberedPages(1));
    EXPECT_TRUE(with.printButton()->isEnabled());
}

// `name` becomes the test's name suffix through the name generator at instantiation, so each name
// must be a unique identifier.
struct CloseCase {
    const char* name;
    std::function<void(report::PreviewWindow&)> close;
};

// Derives from the fixture, so each closing case gets open() and the fakes.
class PreviewClose : public PreviewWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PreviewClose, Closes)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(2));
    ASSERT_TRUE(w.isVisible());
    GetParam().close(w);
    EXPECT_FALSE(w.isVisible());
}

// Three ways of closing, by the Exit button, by Esc on the view and by the close box. Every one of
// them must leave the window hidden.
INSTANTIATE_TEST_SUITE_P(
    Ways, PreviewClose,
    ::testing::Values(
        CloseCase{"ExitButton", [](report::PreviewWindow& w) { QTest::mouseClick(w.exitButton(), Qt::LeftButton); }},
        CloseCase{"Escape", [](report::PreviewWindow& w) { QTest::keyClick(w.view(), Qt::Key_Escape); }},
        CloseCase{"CloseBox", [](report::PreviewWindow& w) { w.close(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewWindowTest, OpensOnTheFirstPageAtItsTopLeftCorner)
{
    // At 200%, an A4 page is about 210 × 7.56 ≈ 1587 pixels wide, which is more than the 800-pixel
    // window. A horizontal scroll range therefore exists, and its start at 0 shows the left edge.
    report::PreviewWindow& w = open(previewtest::numberedPages(3), allButtons, report::PreviewZoom::percent(200));
    EXPECT_EQ(w.view()->currentPage(), 0);
    EXPECT_EQ(w.view()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w.view()->horizontalScrollBar()->value(), 0);
    EXPECT_GT(w.view()->horizontalScrollBar()->maximum(), 0) << "a page at 200 % is wider than the window";
}

TEST_F(PreviewWindowTest, AZoomChoiceAppliesAtOnceAndIsAnnounced)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(4));
    std::vector<report::PreviewZoom> announced;
    QObject::connect(&w, &report::PreviewWindow::zoomChosen,
                     [&announced](const report::PreviewZoom& zoom) { announced.push_back(zoom); });
    // 100% means 96 pixels per inch, or 96/25.4 ≈ 3.78 pixels per millimetre. A 210 mm wide page
    // is then lround(793.7) = 794 pixels wide.
    const double atHundred = w.view()->pixelsPerMm();
    EXPECT_NEAR(atHundred, 96 / 25.4, 1e-9);
    EXPECT_EQ(w.view()->pageRect(0).width(), std::lround(210 * 96 / 25.4));

    // Through the zoom menu, as the user picks it.
    w.zoomButton()->menu()->actions().at(0)->trigger();
    EXPECT_EQ(w.zoomButton()->text(), "200%");
    EXPECT_NEAR(w.view()->pixelsPerMm(), 2 * atHundred, 1e-9);

    w.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::PageWidth));
    EXPECT_EQ(w.zoomButton()->text(), "Page width");
    const int viewportWidth = w.view()->viewport()->width();
    // Page width leaves 20 pixels of margin in total, with a tolerance of 2 for rounding. For
    // example, a 780-pixel viewport gives a page about 760 pixels wide.
    EXPECT_NEAR(w.view()->pageRect(0).width(), viewportWidth - 20, 2);

    w.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::WholePage));
    // Whole page fits the page's height into the viewport less the same 20 pixels, with one pixel
    // allowed for rounding.
    EXPECT_LE(w.view()->pageRect(0).height(), w.view()->viewport()->height() - 20 + 1);

    w.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
    // In TwoPages mode, pages 0 and 1 share a row, with a gap between them, and both lie inside
    // the viewport's width.
    EXPECT_EQ(w.view()->pageRect(0).top(), w.view()->pageRect(1).top()) << "two pages side by side";
    EXPECT_LT(w.view()->pageRect(0).right(), w.view()->pageRect(1).left());
    EXPECT_LE(w.view()->pageRect(1).right(), w.view()->viewport()->width());

    // Four choices give four signals: one from the menu and three from chooseZoom(). Both ways of
    // choosing a zoom announce the new zoom.
    ASSERT_EQ(announced.size(), 4u);
    EXPECT_EQ(announced.front(), report::PreviewZoom::percent(200));
    EXPECT_EQ(announced.back(), report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
}

TEST_F(PreviewWindowTest, PaintsOnlyThePagesInView)
{
    // An A4 page at 100% is 297 × 3.78 ≈ 1123 pixels tall, more than the viewport, so at most the
    // current page and the top of the next can be in view. 2000 pages make painting everything
    // easy to detect.
    report::PreviewWindow& w = open(previewtest::numberedPages(2000));
    std::vector<int> painted = paint();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front(), 0);
    EXPECT_LE(painted.size(), 2u);

    // Ctrl+End goes to the last page, which alone (with its neighbour at most) is painted.
    QTest::keyClick(w.view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.view()->currentPage(), 1999);
    painted = paint();
    EXPECT_LE(painted.size(), 2u);
    EXPECT_EQ(painted.back(), 1999);

    QTest::keyClick(w.view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.view()->currentPage(), 0);
    QTest::keyClick(w.view(), Qt::Key_PageDown);
    // Page Down moves the vertical scroll bar by exactly one viewport height, not by one page.
    EXPECT_EQ(w.view()->verticalScrollBar()->value(), w.view()->viewport()->height()) << "Page Down: one screen on";
    // The current page follows the scroll position. Scrolling to page 1's top edge makes page 1
    // current without calling goToPage().
    w.view()->verticalScrollBar()->setValue(w.view()->pageRect(1).top());
    EXPECT_EQ(w.view()->currentPage(), 1);

    // At 10%, a page is about 112 pixels tall, so several pages fit in the viewport, but far fewer
    // than 20.
    w.chooseZoom(report::PreviewZoom::percent(10));
    painted = paint();
    EXPECT_GT(painted.size(), 2u);
    EXPECT_LT(painted.size(), 20u);
}

TEST_F(PreviewWindowTest, ChangingTheZoomKeepsThePageInView)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(50));
    // Page 30 is made current first, so each following zoom change has to keep that page current
    // even though every page's geometry changes.
    w.view()->goToPage(30);
    w.chooseZoom(report::PreviewZoom::percent(50));
    EXPECT_EQ(w.view()->currentPage(), 30);
    w.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
    EXPECT_EQ(w.view()->currentPage(), 30);
}

TEST_F(PreviewWindowTest, HelpExplainsEveryControlOnClick)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(1));
    for (QToolButton* button : {w.zoomButton(), w.loadButton(), w.saveButton(), w.printButton(), w.findButton(),
                                w.helpButton(), w.exitButton()})
        EXPECT_FALSE(button->whatsThis().isEmpty()) << button->text().toStdString();
    EXPECT_FALSE(w.view()->whatsThis().isEmpty());

    // Help enters What's This mode, which is application-wide state. It must be left again here,
    // or the next test would begin in that mode.
    w.helpButton()->click();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

TEST_F(PreviewWindowTest, AFailedLoadSaysWhyAndKeepsThePages)
{
    // The temporary folder and both file names in it are removed when the test ends.
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.frp");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no prepared report");
    }
    report::PreviewWindow& w = open(previewtest::numberedPages(3));
    w.view()->goToPage(2);

    // The first name points at a file with the wrong contents, and the second at a file that
    // doesn't exist. Each load must add exactly one non-empty error and leave the three pages and
    // the current page as they were.
    for (const QString& name : {damaged, dir.filePath("missing.frp")}) {
        dialogs.openName = name;
        w.loadButton()->click();
    }
    ASSERT_EQ(messages.errors.size(), 2u);
    for (const std::string& error : messages.errors)
        EXPECT_FALSE(error.empty());
    EXPECT_EQ(w.pages().pageCount(), 3);
    EXPECT_EQ(w.view()->currentPage(), 2) << "the pages stay where they were";

    // Cancelling the file dialog does nothing.
    dialogs.openName.clear();
    w.loadButton()->click();
    EXPECT_EQ(messages.errors.size(), 2u);
}

struct NameCase {
    const char* chosen;
    const char* saved;
};

// savedName() is static, so these cases need no fixture and no window.
class SavedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SavedName, AlwaysEndsInFrp)
{
    EXPECT_EQ(report::PreviewWindow::savedName(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().saved));
}

// A name without a suffix gets ".frp" appended. A last suffix in any letter case is replaced. Dots
// in folder names are left alone. A name made only of a leading-dot part, such as ".hidden", keeps
// it and gets ".frp" added. "批次.2024" has its suffix "2024" replaced.
INSTANTIATE_TEST_SUITE_P(Names, SavedName,
                         ::testing::Values(NameCase{"/tmp/batch", "/tmp/batch.frp"},
                                           NameCase{"/tmp/batch.frp", "/tmp/batch.frp"},
                                           NameCase{"/tmp/batch.txt", "/tmp/batch.frp"},
                                           NameCase{"/tmp/batch.FRP", "/tmp/batch.frp"},
                                           NameCase{"/tmp/my.dir/batch", "/tmp/my.dir/batch.frp"},
                                           NameCase{"/tmp/.hidden", "/tmp/.hidden.frp"},
                                           NameCase{"/tmp/批次.2024", "/tmp/批次.frp"}));

// onPrint is not set here, and the test expects one print dialog, proposed with one collated copy,
// no error and the two pages still in the window.
TEST_F(PreviewWindowTest, ThePrintDialogProposesOneCollatedCopyAndCancelPrintsNothing)
{
    report::PreviewWindow& w = open(previewtest::numberedPages(2));
    w.printButton()->click();
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_EQ(dialogs.proposedCopies, 1);
    EXPECT_TRUE(dialogs.proposedCollate);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(w.pages().pageCount(), 2);
}

// The run's zoom and the window's placement, as the shower keeps them.
class PreviewShowerTest : public ::testing::Test {
protected:
    // The folder holds settings.ini, which every shower of the same test shares. A later newRun()
    // therefore reads what an earlier run wrote.
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeMessages messages;
    // A default component. TheWindowTakesOverThePagesWithTheComponentsSettings shows that it gives
    // the title "Preview" and all seven buttons.
    report::TfrReport component;

    // Each call starts a new run with a fresh shower on the same settings file. State kept in the
    // shower object is lost, while state written to the file is kept.
    std::unique_ptr<report::PreviewWindowShower> newRun()
    {
        auto shower = std::make_unique<report::PreviewWindowShower>();
        shower->setDialogs(&dialogs);
        shower->setMessages(&messages);
        shower->setSettingsFile(dir.filePath("settings.ini"));
        return shower;
    }
    // Shows pages through the shower; `during` acts on the window, which then closes.
    void preview(report::PreviewWindowShower& shower, const std::function<void(report::PreviewWindow&)>& during)
    {
        // The opener shows the window, runs `during`, then closes it. `during` is captured by
        // reference, which holds only while preview() runs, so shower.show() must call the opener
        // before it returns, as the count in TheWindowTakesOverThePagesWithTheComponentsSettings
        // confirms.
        shower.setOpener([&during](report::PreviewWindow& window) {
            window.show();
            during(window);
            window.close();
        });
        shower.show(previewtest::numberedPages(3), component);
    }
};

// A zoom chosen in one window becomes the starting zoom of the next window of the same shower. A
// fresh shower starts at 100% even though it reads the same settings file, so the zoom is not
// restored from that file.
TEST_F(PreviewShowerTest, KeepsTheZoomForTheRunAndStartsTheNextRunAtHundred)
{
    auto run = newRun();
    preview(*run, [](report::PreviewWindow& w) {
        EXPECT_EQ(w.zoom(), report::PreviewZoom::percent(100));
        EXPECT_EQ(w.zoomButton()->text(), "100%");
        w.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
    });
    preview(*run, [](report::PreviewWindow& w) {
        EXPECT_EQ(w.zoom(), report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
        EXPECT_EQ(w.zoomButton()->text(), "Two pages");
        w.chooseZoom(report::PreviewZoom::percent(75));
    });
    preview(*run, [](report::PreviewWindow& w) { EXPECT_EQ(w.zoom(), report::PreviewZoom::percent(75)); });

    auto restarted = newRun();
    preview(*restarted, [](report::PreviewWindow& w) { EXPECT_EQ(w.zoom(), report::PreviewZoom::percent(100)); });
}

TEST_F(PreviewShowerTest, OpensMaximisedUntilAPlacementIsRecordedThenWhereItWasLeft)
{
    auto run = newRun();
    // With nothing recorded yet, the window opens maximised. Leaving it normal at (40, 50, 500,
    // 400) when it closes records that placement.
    preview(*run, [](report::PreviewWindow& w) {
        EXPECT_TRUE(w.isMaximized());
        w.showNormal();
        w.setGeometry(40, 50, 500, 400);
    });

    auto restarted = newRun();
    // A new shower reads the recorded geometry from the settings file. Maximising before the close
    // is recorded as well, so the third window opens maximised again.
    preview(*restarted, [](report::PreviewWindow& w) {
        EXPECT_FALSE(w.isMaximized());
        EXPECT_EQ(w.geometry(), QRect(40, 50, 500, 400));
        w.showMaximized();
    });
    preview(*restarted, [](report::PreviewWindow& w) { EXPECT_TRUE(w.isMaximized()); });
}

TEST_F(PreviewShowerTest, TheWindowTakesOverThePagesWithTheComponentsSettings)
{
    auto run = newRun();
    int shown = 0;
    // Counts calls to the opener: one show() must open exactly one window.
    preview(*run, [&shown](report::PreviewWindow& w) {
        ++shown;
        EXPECT_EQ(w.pages().pageCount(), 3);
        EXPECT_EQ(w.windowTitle(), "Preview");
        EXPECT_EQ(toolbarTexts(w), (QStringList{"100%", "Load", "Save", "Print", "Find", "Help", "Exit"}));
    });
    EXPECT_EQ(shown, 1);
}

} // namespace

namespace {

// Pages where "needle" stands on page 11 once and on page 31 twice, in two letter cases.
report::PreparedReport haystack()
{
    // The callback gets a zero-based page index and returns the page's lines, with "Page N" always
    // as the first item. Index 10 is page 11, and index 30 holds the two needles as items 1 and 2.
    return previewtest::pages(50, [](int page) {
        std::vector<std::string> lines{"Page " + std::to_string(page + 1)};
        if (page == 10)
            lines.push_back("a needle here");
        if (page == 30) {
            lines.push_back("NEEDLE first");
            lines.push_back("then needle");
        }
        return lines;
    });
}

TEST_F(PreviewWindowTest, FindMarksEachNextOccurrenceAndShowsItsPage)
{
    report::PreviewWindow& w = open(haystack());
    // Four answers to the find dialog, each the text "needle" with letter case ignored. Each click
    // on Find uses up one answer.
    dialogs.finds = {{"needle", false}, {"needle", false}, {"needle", false}, {"needle", false}};

    w.findButton()->click();
    ASSERT_TRUE(w.view()->mark());
    // The first hit is at page index 10, the first page that contains "needle" when letter case is
    // ignored.
    EXPECT_EQ(w.view()->mark()->at.page, 10);
    EXPECT_EQ(w.view()->currentPage(), 10) << "the hit's page is brought into view";
    std::vector<int> painted = paint();
    EXPECT_NE(std::find(painted.begin(), painted.end(), 10), painted.end());

    w.findButton()->click();
    ASSERT_TRUE(w.view()->mark());
    EXPECT_EQ(w.view()->mark()->at.page, 30);
    // The item of the first hit on page 30 is kept, so the next hit can be checked to be a later
    // item on the same page.
    const int firstItem = w.view()->mark()->at.item;

    w.findButton()->click();
    ASSERT_TRUE(w.view()->mark());
    EXPECT_EQ(w.view()->mark()->at.page, 30);
    EXPECT_GT(w.view()->mark()->at.item, firstItem) << "the next occurrence, not the same one again";

    w.findButton()->click();
    // After the last occurrence, the search does not wrap around to page 10. The mark is cleared,
    // and the text is reported as not found exactly once.
    EXPECT_FALSE(w.view()->mark());
    EXPECT_EQ(dialogs.notFoundTexts, (QStringList{"needle"}));
}

TEST_F(PreviewWindowTest, FindHonoursLetterCaseWhenAskedAndStartsFromThePageInView)
{
    report::PreviewWindow& w = open(haystack());
    // The search starts from page 20, so the hit on page 10 is skipped. With letter case honoured,
    // "NEEDLE" matches only "NEEDLE first", at offset 0.
    w.view()->goToPage(20);
    dialogs.finds = {{"NEEDLE", true}, {"NEEDLE", true}};
    w.findButton()->click();
    ASSERT_TRUE(w.view()->mark());
    EXPECT_EQ(w.view()->mark()->at.page, 30);
    EXPECT_EQ(w.view()->mark()->at.offset, 0);
    w.findButton()->click();
    EXPECT_FALSE(w.view()->mark());
    EXPECT_EQ(dialogs.notFoundTexts, (QStringList{"NEEDLE"}));

    // Cancelling the find dialog leaves everything as it was.
    w.findButton()->click();
    EXPECT_EQ(dialogs.notFoundTexts.size(), 1);
}

TEST_F(PreviewWindowTest, SavesThePagesUnderAnFrpNameAndLoadsThemBack)
{
    QTemporaryDir dir;
    report::PreviewWindow& w = open(haystack());
    // The chosen ".txt" name is turned into "batch.frp" by savedName(), so only the ".frp" file is
    // written.
    dialogs.saveName = dir.filePath("batch.txt");
    w.saveButton()->click();
    // The streamed front() is evaluated only when the assertion fails, that is, when the list is
    // non-empty, so it never reads an empty list.
    ASSERT_TRUE(messages.errors.empty()) << messages.errors.front();
    EXPECT_TRUE(QFile::exists(dir.filePath("batch.frp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("batch.txt")));

    // This open() destroys the first window, so `w` is not used after this point.
    report::PreviewWindow& other = open(previewtest::numberedPages(2));
    other.view()->goToPage(1);
    dialogs.openName = dir.filePath("batch.frp");
    other.loadButton()->click();
    ASSERT_TRUE(messages.errors.empty()) << messages.errors.front();
    ASSERT_EQ(other.pages().pageCount(), 50);
    EXPECT_EQ(other.view()->currentPage(), 0) << "the loaded pages show from the first";
    const report::PageContent page = other.pages().page(30);
    // Page index 30 holds three commands: "Page 31", "NEEDLE first" and "then needle". Reading
    // commands[1] back through shownText() shows that the texts came through the save and load
    // unchanged.
    ASSERT_EQ(page.commands.size(), 3u);
    EXPECT_EQ(other.pages().shownText(page.commands[1]), "NEEDLE first");
}

TEST_F(PreviewWindowTest, AFailedSaveSaysWhyAndKeepsThePages)
{
    QTemporaryDir dir;
    report::PreviewWindow& w = open(previewtest::numberedPages(2));
    // The folder doesn't exist, so writing fails, and exactly one error must be reported while the
    // pages stay.
    dialogs.saveName = dir.filePath("no such folder/batch.frp");
    w.saveButton()->click();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_FALSE(messages.errors[0].empty());
    EXPECT_EQ(w.pages().pageCount(), 2);
}

} // namespace
