// The print-preview command to its end: the layout file "look.frf" in the working directory, the
// progress window, the preview, and every failure on the way as the user meets it.
#include "MainWindowFixture.h"

#include "db/Field.h"
#include "db/Query.h"
#include "main/ComboBox.h"
#include "report/core/FileAccess.h"
#include "report/core/PreparedReport.h"
#include "report/core/ReportMessages.h"
#include "report/gui/PageView.h"
#include "report/gui/PreviewDialogs.h"
#include "report/gui/PreviewWindow.h"
#include "report/gui/PreviewWindowShower.h"
#include "report/gui/ProgressWindow.h"
#include "report/gui/TfrReport.h"

#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

using Strings = std::vector<std::string>;

// Collects the report's error texts in order instead of showing them, so tests compare
// messages.errors.
class RecordedMessages : public report::ReportMessages {
public:
    void error(const std::string& text) override { errors.push_back(text); }
    Strings errors;
};

// Every dialog answers as if cancelled, and no printer is reported, so a preview never blocks on
// user input.
class NoDialogs : public report::PreviewDialogs {
public:
    bool hasPrinter() const override { return false; }
    QString openFileName(QWidget*) override { return {}; }
    QString saveFileName(QWidget*) override { return {}; }
    std::optional<report::FindRequest> askFind(QWidget*, const report::FindRequest&) override { return {}; }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }
    void notFound(QWidget*, const QString&) override {}
};

// The layout file exists but cannot be read.
class UnreadableFiles : public report::FileAccess {
public:
    // Checks and writes go to the real file system, so "look.frf" is seen as present. Only reading
    // throws.
    bool isRegularFile(const std::string& path) override { return system().isRegularFile(path); }
    std::string readAll(const std::string&) override { throw report::FileError("Permission denied"); }
    void writeWhole(const std::string& path, std::string_view bytes) override { system().writeWhole(path, bytes); }
};

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets the show event still reach the window.
        return false;
    }
};

// What one preview showed.
struct Shown {
    int pages = 0;
    Strings firstPage; // the texts of the first page
    report::PreviewZoom zoom;
    QString caption;
};

class PrintPreview : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Purchase amounts give totals of 100.5 + 200.25 = 300.75 for K1 and 50 for K2. There are
        // two sales rows for K1 and three for K2, five in all.
        writeTables({purchaseRow("K1", "一", 100.5), purchaseRow("K1", "二", 200.25), purchaseRow("K2", "三", 50)},
                    {salesRow("K1", "甲"), salesRow("K1", "乙"), salesRow("K2", "丙"), salesRow("K2", "丁"),
                     salesRow("K2", "戊")});
        // The filter is installed before the window is built, so every show of the progress window
        // is counted.
        progress.installEventFilter(&progressShown);
        startWindow();
    }
    // Builds the window and wires the report's windows as the program does, with the dialogs
    // answered here and the preview closed as soon as it has been looked at.
    void startWindow()
    {
        start();
        ASSERT_TRUE(boxes.empty());
        form->frReport1->setBuildRunner(&progress);
        form->frReport1->setMessages(&messages);
        report::PreviewWindowShower& shower = form->previewShower();
        shower.setMessages(&messages);
        shower.setDialogs(&dialogs);
        shower.setSettingsFile(workDir.filePath("settings.ini"));
        // Records what the preview displays, then runs the test's hook, then closes the window so
        // press() returns. Only text commands on the first page are collected, so a page without
        // text gives an empty list.
        shower.setOpener([this](report::PreviewWindow& window) {
            window.show();
            Shown seen;
            seen.pages = window.pages().pageCount();
            if (seen.pages > 0)
                for (const report::DrawCommand& command : window.pages().page(0).commands)
                    if (command.kind == report::CommandKind::Text)
                        seen.firstPage.push_back(window.pages().shownText(command));
            seen.zoom = window.zoom();
            seen.caption = window.windowTitle();
            previews.push_back(seen);
            if (duringPreview)
                duringPreview(window);
            window.close();
        });
    }

    static void writeFile(const std::string& name, const std::string& bytes)
    {
        // Binary and truncate keep the bytes exact, so an empty string leaves an empty file.
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static void writeLayout(const std::string& body, const std::string& name = "look.frf")
    {
        // Wraps the body in the version-25 header. The Newer case writes version 26 by hand to be
        // refused.
        writeFile(name, "<report version=\"25\">" + body + "</report>");
    }
    // The edit text is the batch key the command totals. BitBtn21 starts the print-preview
    // command.
    void press(const QString& key)
    {
        form->ComboBox1->setEditText(key);
        form->BitBtn21->click();
    }

    report::ProgressWindow progress;
    ShowCounter progressShown;
    RecordedMessages messages;
    NoDialogs dialogs;
    std::vector<Shown> previews;
    std::function<void(report::PreviewWindow&)> duringPreview;
};

// The title band prints the purchase query's total once. The master band prints one line per row
// of frDBDataSet2.
const std::string totalLayout = "<page><band kind=\"title\"><text>Total [ADOQuery1.\"Thj\"]</text></band>"
                                "<band kind=\"masterData\" dataset=\"frDBDataSet2\"><text>[CMNAME]</text></band></page>";

// Without "look.frf" the total is still computed (100.5 + 200.25), and the progress window still
// opens and closes.
TEST_F(PrintPreview, WithoutALayoutShowsTheTotalAndTheProgressWindowButNoPreview)
{
    press("K1");
    EXPECT_EQ(form->Edit1->text(), "300.75 元");
    EXPECT_EQ(progressShown.shows, 1) << "the progress window shows for a moment";
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(boxes.empty());
}

// Button1 first fills the sales query with the three K2 rows. Pressing for K1 then totals K1 but
// leaves the sales rows as they are, which is why the page mixes K1's total with K2's names.
TEST_F(PrintPreview, PreviewsTheLayoutOverTheTotalAndTheQueriedBatch)
{
    writeLayout(totalLayout);
    form->ComboBox1->setEditText("K2");
    form->Button1->click();
    press("K1");

    ASSERT_TRUE(boxes.empty());
    ASSERT_TRUE(messages.errors.empty());
    EXPECT_EQ(progressShown.shows, 1);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].caption, "Preview");
    EXPECT_EQ(previews[0].pages, 1);
    EXPECT_EQ(previews[0].firstPage, (Strings{"Total 300.75", "丙", "丁", "戊"}))
        << "the total of the key pressed for, the sales rows of the last query command";
    EXPECT_EQ(form->Edit1->text(), "300.75 元");
    EXPECT_EQ(form->ADOQuery1->recordCount(), 1) << "the purchase query keeps the total";
    EXPECT_EQ(form->ADOQuery2->currentRow(), 2) << "the band leaves the sales query on its last row";
    EXPECT_EQ(form->frReport1->preparedPageCount(), 0) << "the preview took the pages over";
}

// Trace: layout A with K1 gives "A 300.75". The file is removed, so A stays and K2 gives "A 50".
// Layout B with K2 gives "B 50". A directory replaces the file, so B stays and K1 gives "B
// 300.75".
TEST_F(PrintPreview, ReadsTheLayoutAnewAtEveryPressAndKeepsTheLastWhenTheFileIsGone)
{
    writeLayout("<page><band kind=\"title\"><text>A [ADOQuery1.\"Thj\"]</text></band></page>");
    press("K1");
    std::filesystem::remove("look.frf");
    press("K2");
    writeLayout("<page><band kind=\"title\"><text>B [ADOQuery1.\"Thj\"]</text></band></page>");
    press("K2");

    // A directory named "look.frf" is no layout file: the last layout stays.
    std::filesystem::remove("look.frf");
    std::filesystem::create_directory("look.frf");
    press("K1");

    ASSERT_EQ(previews.size(), 4u);
    EXPECT_EQ(previews[0].firstPage, (Strings{"A 300.75"}));
    EXPECT_EQ(previews[1].firstPage, (Strings{"A 50"})) << "the same layout with the data of that moment";
    EXPECT_EQ(previews[2].firstPage, (Strings{"B 50"}));
    EXPECT_EQ(previews[3].firstPage, (Strings{"B 300.75"}));
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(boxes.empty());
}

// The layout path is resolved against the current directory at each press, not the one at start.
TEST_F(PrintPreview, FollowsTheWorkingDirectoryOfTheMoment)
{
    writeLayout("<page><band kind=\"title\"><text>here</text></band></page>");
    press("K1");
    QTemporaryDir other;
    QDir::setCurrent(other.path());
    writeLayout("<page><band kind=\"title\"><text>there</text></band></page>");
    press("K1");
    // Switches back before other is removed at the end of the scope.
    QDir::setCurrent(workDir.path());
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].firstPage, (Strings{"here"}));
    EXPECT_EQ(previews[1].firstPage, (Strings{"there"}));
}

struct LayoutFileCase {
    const char* name;
    std::string bytes;     // what "look.frf" holds at the second press
    Strings errors;        // the "Error" boxes
    Strings firstPage;     // what the second preview shows on its first page
};

class PrintPreviewFiles : public PrintPreview, public ::testing::WithParamInterface<LayoutFileCase> {};

// The first press loads "Earlier" so each case shows whether a bad file replaces that layout. The
// second press totals K2, giving "50 元".
TEST_P(PrintPreviewFiles, GoOnWithWhatTheReportHolds)
{
    writeLayout("<page><band kind=\"title\"><text>Earlier</text></band></page>");
    press("K1");
    ASSERT_EQ(previews.size(), 1u);

    writeFile("look.frf", GetParam().bytes);
    press("K2");
    EXPECT_EQ(messages.errors, GetParam().errors);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Edit1->text(), "50 元");
    ASSERT_EQ(previews.size(), 2u) << "the command goes on to the preview";
    EXPECT_EQ(previews[1].pages, 1);
    EXPECT_EQ(previews[1].firstPage, GetParam().firstPage);
}

// Empty keeps the old layout silently. Newer is refused and keeps the old layout. Damaged is
// refused, yet its page has no text. Replaced loads the new layout.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintPreviewFiles,
    ::testing::Values(
        LayoutFileCase{"Empty", "", {}, {"Earlier"}},
        LayoutFileCase{"Newer", "<report version=\"26\"><page><band kind=\"title\"><text>New</text></band></page></report>",
                       {"Unsupported FRF format"}, {"Earlier"}},
        LayoutFileCase{"Damaged", "<report version=\"25\"><page><band", {"Unsupported FRF format"}, {}},
        LayoutFileCase{"Replaced", "<report version=\"25\"><page><band kind=\"title\"><text>New</text></band></page></report>",
                       {}, {"New"}}),
    [](const ::testing::TestParamInfo<LayoutFileCase>& info) { return std::string(info.param.name); });

TEST_F(PrintPreview, ALayoutThatCannotBeOpenedEndsTheCommandInTheErrorBox)
{
    writeLayout("<page><band kind=\"title\"><text>Earlier</text></band></page>");
    press("K1");
    ASSERT_EQ(previews.size(), 1u);

    UnreadableFiles unreadable;
    // The failing access is installed only for the K2 press, then the default is restored with
    // nullptr.
    form->frReport1->setFileAccess(&unreadable);
    press("K2");
    form->frReport1->setFileAccess(nullptr);

    const std::string path = QDir(workDir.path()).filePath("look.frf").toStdString();
    ASSERT_EQ(boxes.size(), 1u);
    // The box names the absolute path in the working directory and ends with the FileError text.
    EXPECT_EQ(boxes[0].toStdString(), "Cannot open file \"" + path + "\". Permission denied.");
    // The single show is from the first press, so the second press ended before the progress
    // window opened, but after the total was set.
    EXPECT_EQ(progressShown.shows, 1) << "the command ends before preparing";
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_EQ(form->Edit1->text(), "50 元");
    EXPECT_TRUE(messages.errors.empty());

    // The layout held is unchanged.
    press("K1");
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[1].firstPage, (Strings{"Earlier"}));
}

TEST_F(PrintPreview, CancelAfterTheFirstPageEndsTheCommandWithoutAPreviewOrMessage)
{
    // Two sales rows to a page: the five sales rows make three pages.
    writeLayout("<page height=\"40\" top=\"0\" bottom=\"0\"><band kind=\"masterData\" dataset=\"frDBDataSet2\" "
                "height=\"15\"><text>[CMNAME]</text></band></page>");
    int pagesSeen = 0;
    // Cancel is clicked as soon as the first page is reported, so the count stays at 1.
    QObject::connect(&progress, &report::ProgressWindow::pageBuilt, [this, &pagesSeen](int pages) {
        pagesSeen = pages;
        if (pages == 1)
            progress.cancelButton()->click();
    });
    press("K1");
    EXPECT_EQ(pagesSeen, 1);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Edit1->text(), "300.75 元");
    EXPECT_EQ(form->frReport1->preparedPageCount(), 0);

    // Without a cancel the same layout previews its three pages.
    QObject::disconnect(&progress, &report::ProgressWindow::pageBuilt, nullptr, nullptr);
    press("K1");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].pages, 3);
}

TEST_F(PrintPreview, AnErrorWhileBuildingIsShownAndNoPreviewOpens)
{
    // The field AMT is absent from the purchase query. The report reports it with the text
    // object's name and the dataset name.
    writeLayout("<page><band kind=\"title\"><text name=\"Memo3\">[ADOQuery1.\"AMT\"]</text></band></page>");
    press("K1");
    EXPECT_EQ(messages.errors, (Strings{"Memo3: ADOQuery1: Field 'AMT' not found"}));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(boxes.empty()) << "the report shows its own box, nothing reaches the error box";
    EXPECT_EQ(form->Edit1->text(), "300.75 元");
}

TEST_F(PrintPreview, AFailingAggregateRunsNoReportStep)
{
    writeLayout(totalLayout);
    // Without the purchase table the total fails. There is one error box, Edit1 keeps its initial
    // text, the progress window never shows and no layout file name is set.
    std::filesystem::remove(drives.dateDir() + "/sb_tsjh.dbf");
    press("K1");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(form->Edit1->text(), "Edit1");
    EXPECT_EQ(progressShown.shows, 0);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(form->frReport1->fileName(), "") << "the layout file was not even read";
}

TEST_F(PrintPreview, KeepsTheZoomForTheRunAndStartsAtHundredAfterARestart)
{
    writeLayout(totalLayout);
    // Switches to the two-page fit only when the window opens at 100%. The second preview
    // therefore opens at the zoom kept from the first.
    duringPreview = [](report::PreviewWindow& window) {
        if (window.zoom() == report::PreviewZoom::percent(100))
            window.chooseZoom(report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
    };
    press("K1");
    press("K1");
    // Rebuilding the window, with the same settings file, starts back at 100%.
    form.reset();
    startWindow();
    duringPreview = nullptr;
    press("K1");

    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[0].zoom, report::PreviewZoom::percent(100));
    EXPECT_EQ(previews[1].zoom, report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages));
    EXPECT_EQ(previews[2].zoom, report::PreviewZoom::percent(100));
}

} // namespace
