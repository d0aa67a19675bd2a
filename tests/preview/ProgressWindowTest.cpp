// The progress window: the build runs inside its modal loop a page at a time, and Cancel, Esc
// and the close box stop it between pages.
#include "report/core/ReportError.h"
#include "report/gui/ProgressWindow.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "report/core/BuildRunner.h"

namespace {

// A build of `pages` pages; `duringPage` runs while page N (from 1) is being built.
class FakeBuild : public report::ReportBuild {
public:
    explicit FakeBuild(int pages) : pages_(pages) {}

    std::function<void(int page)> duringPage;

    // Returns false at once once all pages are built, as in a build of 0 pages. Otherwise it runs
    // duringPage with the one-based page number, counts the page and returns whether more remain,
    // so 3 pages give true, true, false. If duringPage throws, the count is not raised.
    bool buildNextPage() override
    {
        if (built_ == pages_)
            return false;
        if (duringPage)
            duringPage(built_ + 1);
        ++built_;
        return built_ < pages_;
    }
    int pagesBuilt() const override { return built_; }
    // run() installs its cancel check through this override. The check is stored in a public
    // member so a test page can call it, as the window's code would.
    void setCancelCheck(std::function<bool()> check) override { cancelCheck = std::move(check); }

    std::function<bool()> cancelCheck;

private:
    int pages_;
    int built_ = 0;
};

// What a page saw of the window while it was being built.
struct Seen {
    bool visible = false;
    bool modal = false;
    bool onTop = false;
    QString caption;
    QStringList lines;
    QPoint centre;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    report::ProgressWindow window;

    // The hook records the window's state at each page. `lines` grows with every page while the
    // other fields keep the last page's values, and calling watch() again for another build reuses
    // the same Seen.
    void watch(FakeBuild& build, Seen& seen)
    {
        build.duringPage = [this, &seen](int) {
            seen.visible = window.isVisible();
            // Both the modality flag and being the active modal widget are required, which shows
            // that the build runs inside the window's own modal loop.
            seen.modal = window.windowModality() == Qt::ApplicationModal && QApplication::activeModalWidget() == &window;
            seen.onTop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.caption = window.windowTitle();
            seen.lines << window.progressLine()->text();
            // frameGeometry() includes the title bar, so the centre compared is the centre of the
            // whole window.
            seen.centre = window.frameGeometry().center();
        };
    }
};

TEST_F(ProgressWindowTest, BuildsEveryPageInsideTheModalWindowNamingEachPage)
{
    FakeBuild build(3);
    Seen seen;
    watch(build, seen);

    EXPECT_FALSE(window.isVisible()) << "shown only while a build runs";
    EXPECT_TRUE(window.run("", build));
    EXPECT_EQ(build.pagesBuilt(), 3);
    EXPECT_FALSE(window.isVisible());

    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.onTop);
    EXPECT_EQ(seen.caption, "Preparing report");
    EXPECT_EQ(seen.lines, (QStringList{"Page 1", "Page 2", "Page 3"}));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // A Manhattan length of at most 4 allows about two pixels of rounding on each axis.
    EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 4) << "centred, to rounding";
    EXPECT_EQ(window.cancelButton()->text(), "Cancel");
}

TEST_F(ProgressWindowTest, AppendsTheReportsTitleToTheCaption)
{
    FakeBuild build(1);
    Seen seen;
    watch(build, seen);
    EXPECT_TRUE(window.run("Batch listing", build));
    EXPECT_EQ(seen.caption, "Preparing report - Batch listing");

    // The next report without a title gets the plain caption again.
    FakeBuild next(1);
    watch(next, seen);
    EXPECT_TRUE(window.run("", next));
    EXPECT_EQ(seen.caption, "Preparing report");
}

TEST_F(ProgressWindowTest, ABuildOfNothingClosesAtOnceAndSucceeds)
{
    FakeBuild build(0);
    EXPECT_TRUE(window.run("", build));
    EXPECT_EQ(build.pagesBuilt(), 0);
    EXPECT_FALSE(window.isVisible());
}

struct CancelCase {
    const char* name;
    std::function<void(report::ProgressWindow&)> cancel;
};

class ProgressCancel : public ProgressWindowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ProgressCancel, StopsBetweenPagesAndReportsNoSuccess)
{
    FakeBuild build(5);
    // The cancel happens while page 1 is being built. Page 1 still completes, with its count at 1
    // and true returned, but run() must not ask for page 2.
    build.duringPage = [this](int page) {
        if (page == 1)
            GetParam().cancel(window);
    };
    EXPECT_FALSE(window.run("", build));
    EXPECT_EQ(build.pagesBuilt(), 1) << "the page being built is finished, no further one is started";
    EXPECT_FALSE(window.isVisible());

    // The window serves the next build of the run as before.
    FakeBuild next(2);
    // A fresh build after a cancel succeeds, so the cancelled state does not carry over to the
    // next run().
    EXPECT_TRUE(window.run("", next));
    EXPECT_EQ(next.pagesBuilt(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressCancel,
    ::testing::Values(
        CancelCase{"CancelButton", [](report::ProgressWindow& w) { QTest::mouseClick(w.cancelButton(), Qt::LeftButton); }},
        CancelCase{"Escape", [](report::ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        CancelCase{"CloseBox", [](report::ProgressWindow& w) { w.close(); }}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// A page that never ends by itself: it asks the window's cancel check until that says stop, as
// the band engine does inside a long page, and the Cancel arrives as an event meanwhile.
TEST_P(ProgressCancel, StopsInsideALongPage)
{
    FakeBuild build(5);
    int asked = 0;
    build.duringPage = [this, &build, &asked](int) {
        // The zero-delay timer only posts the cancel. It can only arrive while events are
        // processed, which here happens only inside cancelCheck(), so the check has to deliver
        // pending events.
        QTimer::singleShot(0, &window, [this] { GetParam().cancel(window); });
        QElapsedTimer waited;
        waited.start();
        // The 10-second bound ends the loop if the check never says stop, so the test fails rather
        // than hanging.
        while (waited.elapsed() < 10000) {
            ++asked;
            if (build.cancelCheck())
                throw report::BuildCancelled{};
        }
    };
    EXPECT_FALSE(window.run("", build));
    EXPECT_EQ(build.pagesBuilt(), 0) << "the long page was given up";
    EXPECT_GT(asked, 1);
    EXPECT_FALSE(window.isVisible());

    FakeBuild next(2);
    EXPECT_TRUE(window.run("", next));
    EXPECT_EQ(next.pagesBuilt(), 2);
}

// Paints of the progress line, each with the page the build was on as it was painted.
class PaintWatch : public QObject {
public:
    // The filter only watches: it returns false, so each paint still happens.
    PaintWatch(QWidget* line, const FakeBuild& build) : line_(line), build_(build) { line->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // While page N is built, pagesBuilt() is N - 1, so a current line reads "Page "
            // followed by pagesBuilt() + 1. For example, a paint during page 5 expects "Page 5",
            // and any other text counts as stale.
            if (static_cast<QLabel*>(line_)->text() != QString("Page %1").arg(build_.pagesBuilt() + 1))
                ++stale;
        }
        return false;
    }
    int paints = 0;
    int stale = 0;

private:
    QWidget* line_;
    const FakeBuild& build_;
};

TEST_F(ProgressWindowTest, RepaintsAtTheScreensPaceNotAtEveryPageWithTheLineCurrent)
{
    FakeBuild build(400);
    QStringList lines;
    build.duringPage = [this, &lines](int) { lines << window.progressLine()->text(); };
    PaintWatch watch(window.progressLine(), build);
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(window.run("", build));
    const qint64 ms = took.elapsed();
    EXPECT_EQ(lines.size(), 400);
    EXPECT_EQ(lines.last(), "Page 400") << "the line names every page as it is built";
    EXPECT_GE(watch.paints, 1);
    // At most one paint per 16 ms frame, about 60 per second, plus 3 to spare. For example, a 320
    // ms build allows at most 23 paints.
    EXPECT_LE(watch.paints, ms / 16 + 3) << "over " << ms << " ms";
    EXPECT_EQ(watch.stale, 0);
}

// Counts the times the window is asked to lay itself out again.
struct LayoutWatch : QObject {
    explicit LayoutWatch(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The bool comparison adds 1 for each layout request and 0 for any other event.
        layouts += event->type() == QEvent::LayoutRequest;
        return false;
    }
    int layouts = 0;
};

TEST_F(ProgressWindowTest, KeepsItsLayoutWhileTheLineCountsPagesAndShowsEveryNumberWhole)
{
    FakeBuild build(400);
    int clipped = 0;
    build.duringPage = [this, &clipped](int) {
        const QLabel& line = *window.progressLine();
        // A number is clipped when its text's advance in the label's font is wider than the
        // label's contents rectangle.
        clipped += line.fontMetrics().horizontalAdvance(line.text()) > line.contentsRect().width();
    };
    LayoutWatch watch(&window);
    EXPECT_TRUE(window.run("", build));
    EXPECT_LE(watch.layouts, 3) << "not at every page";
    EXPECT_EQ(clipped, 0);
    // A minimum width of 240 leaves room for every page number, and a maximum width of
    // QWIDGETSIZE_MAX after run() shows that any width fixed during the build was released.
    EXPECT_EQ(window.progressLine()->minimumWidth(), 240);
    EXPECT_EQ(window.progressLine()->maximumWidth(), QWIDGETSIZE_MAX) << "the line follows the window again";
}

TEST_F(ProgressWindowTest, AnErrorWhileBuildingLeavesRunAfterTheWindowHasClosed)
{
    FakeBuild build(5);
    // The throw comes while page 2 is built, after page 1 has completed, so pagesBuilt() stays at
    // 1.
    build.duringPage = [](int page) {
        if (page == 2)
            throw report::BuildError("Memo3", "ADOQuery1: Field 'AMT' not found");
    };
    try {
        window.run("", build);
        ADD_FAILURE() << "the error should leave run()";
    } catch (const report::BuildError& error) {
        // The message is the item name, a colon and a space, then the error text.
        EXPECT_EQ(std::string(error.what()), "Memo3: ADOQuery1: Field 'AMT' not found");
    }
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(build.pagesBuilt(), 1);

    FakeBuild next(1);
    EXPECT_TRUE(window.run("", next)) << "no error is left over for the next build";
}

} // namespace
