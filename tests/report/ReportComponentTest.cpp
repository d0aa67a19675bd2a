// The component frReport1 over the program's two queries on real .dbf files, with the layout file
// read from disk (or from files held in memory where a failure has to be made).
#include "FakeFileAccess.h"
#include "ReportTestSupport.h"

#include "report/core/BuildRunner.h"
#include "report/core/Layout.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreviewShower.h"
#include "report/core/ReportError.h"
#include "report/core/ReportMessages.h"
#include "report/core/TextMeasure.h"
#include "report/core/TfrDBDataSet.h"
#include "report/gui/BoxReportMessages.h"
#include "report/gui/TfrReport.h"

#include "db/Field.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "tests/support/ReportComponents.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <filesystem>
#include <fstream>

using dbase::DbfDate;
using report::TfrReport;

namespace {

// Stands in for the report's message sink so tests can compare what would have been shown. The
// text of each error call and each detailed call goes to errors, in arrival order. Only a
// non-empty detail goes to details, so details can be shorter than errors.
class RecordedMessages : public report::ReportMessages {
public:
    void error(const std::string& text) override { errors.push_back(text); }
    // Both kinds of call land in the same errors list, so a test checks the texts without caring
    // which call made them. An empty detail adds nothing, which is why a LoadCase without details
    // expects an empty list.
    void detailedError(const std::string& text, const std::string& detail) override
    {
        errors.push_back(text);
        if (!detail.empty())
            details.push_back(detail);
    }
    std::vector<std::string> errors;
    std::vector<std::string> details; // those given, in order
};

// Builds the given number of pages, then reports a press of Cancel.
class CancellingRunner : public report::BuildRunner {
public:
    explicit CancellingRunner(int pages) : pages_(pages) {}
    // Builds pages until pages_ have been built or the build runs out, then returns false
    // regardless. With 1 over a two-page report, one page is built and PrepareReport sees a
    // cancel.
    bool run(const std::string&, report::ReportBuild& build) override
    {
        while (build.pagesBuilt() < pages_ && build.buildNextPage()) {
        }
        return false;
    }

private:
    int pages_;
};

// Joins the shown texts of a page's text commands with "|", in command order. For example, two
// rows with the texts "S1" and "S2" give "S1|S2". The separator is skipped while out is still
// empty.
std::string texts(const report::PreparedReport& pages, int page)
{
    std::string out;
    for (const auto& c : pages.page(page).commands)
        if (c.kind == report::CommandKind::Text)
            out += (out.empty() ? "" : "|") + pages.shownText(c);
    return out;
}

// Each test gets fresh database files, a layouts folder under the temporary drive, and a report
// wired to recorded messages, a keeping preview and a plain text measure. The members depend on
// declaration order: dir is built from drives.root(), and the three references bind into
// components, so drives and components must stay declared first.
class ReportComponent : public testing::Test {
protected:
    ReportComponent()
    {
        // Resets the number and date settings, so shown values do not depend on whatever an
        // earlier test set.
        db::FormatSettings::setCurrent(db::FormatSettings{});
        // The two K1 purchase amounts, 300.75 and 100.0, add up to the 400.75 that
        // ReadsTheTotalThroughTheFirstAdaptor expects. K2's only amount is monostate, written as a
        // NULL field.
        drives.writePurchase({{"K1", DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75},
                              {"K1", DbfDate{2003, 5, 8}, "角钢", "根", 2.0, 100.0},
                              {"K2", DbfDate{2003, 6, 1}, "A", "B", 3.0, std::monostate{}}});
        // K2's sales row has a NULL amount and a NULL name, for the null-handling test.
        drives.writeSales({{"K1", DbfDate{2003, 5, 9}, 50.5, "钢管", "吨", 1.0, "S1"},
                           {"K1", DbfDate{2003, 5, 10}, 20.25, "角钢", "根", 2.0, "S2"},
                           {"K2", DbfDate{2003, 6, 2}, std::monostate{}, std::monostate{}, "B", 2.0, "S3"}});
        frReport1.setComponents(&components.lookup);
        frReport1.setMessages(&messages);
        frReport1.setPreviewShower(&preview);
        frReport1.setTextMeasure(&measure);
        // The folder that load() writes look.frf into; the destructor removes it again.
        std::filesystem::create_directories(dir);
    }
    ~ReportComponent() override { std::filesystem::remove_all(dir); }

    void runSql(db::Query& q, const std::string& text) { testsupport::ReportComponents::run(q, text); }
    void holdTotal(const std::string& key) { components.holdTotal(key); }

    // Prepares, shows, and returns the texts of the first page shown.
    std::string firstPage()
    {
        // EXPECT rather than ASSERT, so a failed prepare still shows and returns a string the
        // caller compares.
        EXPECT_TRUE(frReport1.PrepareReport());
        frReport1.ShowPreparedReport();
        // An empty preview yields "(no page)" instead of calling page(0), so a missing page shows
        // up in the compared text.
        return preview.pages.pageCount() ? texts(preview.pages, 0) : std::string("(no page)");
    }

    // Writes a layout file in the test's folder and loads it.
    void load(const std::string& body)
    {
        const std::string path = dir + "/look.frf";
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before LoadFromFile reads it.
        std::ofstream(path) << "<report version=\"25\">" << body << "</report>";
        ASSERT_TRUE(frReport1.LoadFromFile(path));
        // Any message during loading, such as an unsupported object kind, fails the test here.
        // This keeps tests that use load() from running on a partly read layout.
        ASSERT_EQ(messages.errors, std::vector<std::string>{});
    }

    testsupport::TempDrives drives;
    std::string dir = drives.root() + "/layouts";
    testsupport::ReportComponents components;
    db::Query& ADOQuery1 = components.ADOQuery1;
    db::Query& ADOQuery2 = components.ADOQuery2;
    report::TfrDBDataSet& frDBDataSet2 = components.frDBDataSet2;
    RecordedMessages messages;
    KeptPages preview;
    report::PlainTextMeasure measure;
    TfrReport frReport1;
};

// The defaults a freshly constructed report and the sales adaptor carry before any layout is
// loaded.
TEST_F(ReportComponent, HasTheStoredSettingsAndTheDefaults)
{
    EXPECT_EQ(frReport1.initialZoom, report::InitialZoom::pzDefault);
    EXPECT_EQ(frReport1.previewButtons, report::pbZoom | report::pbLoad | report::pbSave | report::pbPrint
                                            | report::pbFind | report::pbHelp | report::pbExit);
    EXPECT_FALSE(frReport1.rebuildPrinter);
    EXPECT_EQ(frReport1.reportForm, 25u);
    EXPECT_TRUE(frReport1.showProgress && frReport1.modalPreview && frReport1.showPrintDialog);
    EXPECT_TRUE(frReport1.defaultCollate && frReport1.printIfEmpty);
    EXPECT_FALSE(frReport1.mdiPreview);
    EXPECT_EQ(frReport1.defaultCopies, 1);
    EXPECT_EQ(frReport1.title(), "");
    EXPECT_TRUE(frDBDataSet2.OpenDataSource);
    EXPECT_FALSE(frDBDataSet2.CloseDataSource);
    EXPECT_EQ(frDBDataSet2.rangeBegin, report::RangeBegin::rbFirst);
    EXPECT_EQ(frDBDataSet2.rangeEnd, report::RangeEnd::reLast);
}

// The adaptor's name as a layout may spell it: letter case ignored, the window's name before it.
class ReportDataSetNames : public ReportComponent, public testing::WithParamInterface<const char*> {};

// The two K1 sales rows each print the name, SB_NO twice in different letter case, QNT through the
// adaptor with and without the window prefix, and USD_AMT under the tested spelling. QNT 1.0 shows
// as "1".
TEST_P(ReportDataSetNames, ReachTheSalesQuery)
{
    runSql(ADOQuery2, "select * from sb_tssb where ldlp_no='K1'");
    const std::string name = GetParam();
    load("<page><band kind=\"masterData\" dataset=\"" + name + "\">"
         "<text>[CMNAME]/[ADOQuery2.\"SB_NO\"]/[adoquery2.\"sb_no\"]/[frDBDataSet2.\"QNT\"]/[Form1.frDBDataSet2.\"QNT\"]/"
         "[" + name + ".\"USD_AMT\"]</text></band></page>");
    // One text per row, "|" between the two rows.
    EXPECT_EQ(firstPage(), "钢管/S1/S1/1/1/50.5|角钢/S2/S2/2/2/20.25");
}

// Five spellings: the declared name, all upper, all lower, and the window-qualified form in two
// cases.
INSTANTIATE_TEST_SUITE_P(Spellings, ReportDataSetNames,
                         testing::Values("frDBDataSet2", "FRDBDATASET2", "frdbdataset2", "Form1.frDBDataSet2",
                                         "form1.FRDBDATASET2"));

// Only the K2 sales row is selected, so USD_AMT and CMNAME are NULL. The NULL amount plus 1 prints
// 1 and the NULL name prints as nothing. The K2 total held for ADOQuery1 prints as 0, and 1 after
// adding 1.
TEST_F(ReportComponent, GivesNullsAsEmptyTextOrZero)
{
    runSql(ADOQuery2, "select * from sb_tssb where ldlp_no='K2'");
    holdTotal("K2"); // the only K2 amount is NULL
    load("<page><band kind=\"title\"><text>total [ADOQuery1.\"Thj\"] [ADOQuery1.\"Thj\" + 1]</text></band>"
         "<band kind=\"masterData\" dataset=\"frDBDataSet2\"><text>[USD_AMT + 1]/[CMNAME]/[LJ_DATE]</text></band></page>");
    EXPECT_EQ(firstPage(), "total 0 1|1//2003-6-2");
}

// Through frDBDataSet1 the held K1 total reads as 300.75 + 100.0 = 400.75. [LINE#] is 1 for its
// single row.
TEST_F(ReportComponent, ReadsTheTotalThroughTheFirstAdaptor)
{
    holdTotal("K1");
    load("<page><band kind=\"masterData\" dataset=\"frDBDataSet1\"><text>[Thj] [LINE#]</text></band></page>");
    EXPECT_EQ(firstPage(), "400.75 1");
}

// ADOQuery1 holds only the total, so the text named Memo3 asks for a field it lacks. The error
// names the memo, the query and the field, the prepare fails, and no pages are kept for the show.
TEST_F(ReportComponent, ShowsAFieldTheTotalDoesNotOfferAsAnErrorAndKeepsNoPages)
{
    holdTotal("K1");
    load("<page><band kind=\"title\"><text name=\"Memo3\">[ADOQuery1.\"AMT\"]</text></band></page>");
    EXPECT_FALSE(frReport1.PrepareReport());
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Memo3: ADOQuery1: Field 'AMT' not found"});
    EXPECT_EQ(frReport1.preparedPageCount(), 0);
    frReport1.ShowPreparedReport();
    EXPECT_EQ(preview.shows, 0);
    // The layout stays loaded: after the next query the purchase rows offer AMT again.
    runSql(ADOQuery1, "select * from sb_tsjh where ldlp_no='K1'");
    EXPECT_TRUE(frReport1.PrepareReport());
}

// ADOQuery2 has SQL but is closed. The sales adaptor opens it by default (OpenDataSource is true),
// runs the band over all three rows, and leaves the cursor on index 2, the third row, S3.
TEST_F(ReportComponent, OpensAClosedQueryAndLeavesItsLastRowCurrent)
{
    ADOQuery2.setSql("select * from sb_tssb");
    ASSERT_FALSE(ADOQuery2.active());
    load("<page><band kind=\"masterData\" dataset=\"frDBDataSet2\"><text>[SB_NO]</text></band></page>");
    ASSERT_TRUE(frReport1.PrepareReport());
    EXPECT_TRUE(ADOQuery2.active());
    EXPECT_EQ(ADOQuery2.currentRow(), 2);
    EXPECT_EQ(ADOQuery2.fieldByName("SB_NO").asText(), "S3");
    // Again, from the last row: the band starts at the first row once more.
    EXPECT_EQ(firstPage(), "S1|S2|S3");
    EXPECT_EQ(ADOQuery2.currentRow(), 2);
}

// With opening forbidden, the query stays closed through the whole prepare. Neither the title's
// direct reference nor the band opens it, and the page's texts come out as the empty string.
TEST_F(ReportComponent, LeavesAClosedQueryClosedWhenItsAdaptorMayNotOpenIt)
{
    ADOQuery2.setSql("select * from sb_tssb");
    frDBDataSet2.OpenDataSource = false;
    // The title reads the query by its own name first; the band still goes by the adaptor's setting.
    load("<page><band kind=\"title\"><text>[ADOQuery2.\"SB_NO\"]</text></band>"
         "<band kind=\"masterData\" dataset=\"frDBDataSet2\"><text>[SB_NO]</text></band></page>");
    EXPECT_EQ(firstPage(), "");
    EXPECT_FALSE(ADOQuery2.active());
}

// K9 selects no sales rows. The master band then prints nothing, but the title still builds a page
// of its own.
TEST_F(ReportComponent, BuildsThePageForABatchWithoutSalesRows)
{
    runSql(ADOQuery2, "select * from sb_tssb where ldlp_no='K9'");
    load("<page><band kind=\"title\"><text>Batch</text></band>"
         "<band kind=\"masterData\" dataset=\"frDBDataSet2\"><text>[CMNAME]</text></band></page>");
    EXPECT_EQ(firstPage(), "Batch");
    EXPECT_EQ(preview.pages.pageCount(), 1);
}

// With no layout loaded, the prepare succeeds with zero pages, the show calls no preview, and no
// error is recorded.
TEST_F(ReportComponent, PreparesNothingWithoutALayoutAndShowsNothing)
{
    EXPECT_TRUE(frReport1.PrepareReport());
    EXPECT_EQ(frReport1.preparedPageCount(), 0);
    frReport1.ShowPreparedReport();
    EXPECT_EQ(preview.shows, 0);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(ReportComponent, HandsThePagesOverOnceAndDropsThemOnCancel)
{
    runSql(ADOQuery2, "select * from sb_tssb");
    // The page is 40 high with no margins and each row band is 15. Two rows take 30 and a third
    // would need 45, so the three rows build two pages.
    load("<page height=\"40\" top=\"0\" bottom=\"0\"><band kind=\"masterData\" dataset=\"frDBDataSet2\" height=\"15\">"
         "<text>[SB_NO]</text></band></page>");
    ASSERT_TRUE(frReport1.PrepareReport());
    EXPECT_EQ(frReport1.preparedPageCount(), 2);
    frReport1.ShowPreparedReport();
    EXPECT_EQ(preview.shows, 1);
    EXPECT_EQ(preview.pages.pageCount(), 2);
    // Showing hands the pages to the preview and leaves the report none, so the second show
    // reaches no preview.
    EXPECT_EQ(frReport1.preparedPageCount(), 0);
    frReport1.ShowPreparedReport();
    EXPECT_EQ(preview.shows, 1);

    // A runner that cancels after one page makes the prepare return false with no pages kept and
    // no error message.
    CancellingRunner cancel(1);
    frReport1.setBuildRunner(&cancel);
    EXPECT_FALSE(frReport1.PrepareReport());
    EXPECT_EQ(frReport1.preparedPageCount(), 0);
    EXPECT_TRUE(messages.errors.empty());
}

// Loading "look.frf": what each kind of file does to the layout held.
class ReportLoading : public ReportComponent {
protected:
    // Every test in this group starts from a loaded layout with one dictionary variable and one
    // page named "Earlier". Later loads can then be checked for keeping or replacing it. Files
    // come from the in-memory FakeFileAccess instead of disk.
    ReportLoading()
    {
        frReport1.setFileAccess(&files);
        files.files[path] = "<report version=\"25\"><dictionary><variable name=\"V\">1</variable></dictionary>"
                            "<page name=\"Earlier\"/></report>";
        EXPECT_TRUE(frReport1.LoadFromFile("look.frf"));
        EXPECT_EQ(frReport1.layout().dictionary.variables.size(), 1u);
    }
    // The fake is keyed by the absolute path, yet the tests load the bare name "look.frf". The
    // report therefore turns the name into a path under the current folder before reading.
    const std::string path = (std::filesystem::current_path() / "look.frf").string();
    FakeFileAccess files;
};

// A missing file makes the load return false without a message and without touching the held
// layout.
TEST_F(ReportLoading, KeepsTheEarlierLayoutWhenTheFileIsMissing)
{
    files.files.clear();
    EXPECT_FALSE(frReport1.LoadFromFile("look.frf"));
    ASSERT_EQ(frReport1.layout().pages.size(), 1u);
    EXPECT_EQ(frReport1.layout().pages[0].name, "Earlier");
    EXPECT_EQ(frReport1.layout().dictionary.variables.size(), 1u);
    EXPECT_TRUE(messages.errors.empty());
}

// A read failure is thrown as a ReportError naming the quoted full path and the reason, not
// returned as false. FAIL() is reached only if nothing was thrown, and the earlier layout stays as
// it was.
TEST_F(ReportLoading, RaisesCannotOpenFileWithThePathAndTheReason)
{
    files.readFailures[path] = "Permission denied";
    try {
        frReport1.LoadFromFile("look.frf");
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Permission denied");
    }
    EXPECT_EQ(frReport1.layout().pages[0].name, "Earlier");
    EXPECT_EQ(frReport1.layout().dictionary.variables.size(), 1u);
}

// One file given to LoadFromFile: its bytes, the error texts expected, the page names held
// afterwards, and the details expected with those errors.
struct LoadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> errors;
    std::vector<std::string> pages; // the names of the pages held afterwards
    std::vector<std::string> details = {};
};

class ReportLoadingFiles : public ReportLoading, public testing::WithParamInterface<LoadCase> {};

// Each file in the table loads with true, even a refused or broken one. The errors, page names and
// details are then compared with the case.
TEST_P(ReportLoadingFiles, FollowTheLoadingRules)
{
    files.files[path] = GetParam().bytes;
    EXPECT_TRUE(frReport1.LoadFromFile("look.frf"));
    EXPECT_EQ(messages.errors, GetParam().errors);
    std::vector<std::string> pages;
    for (const auto& p : frReport1.layout().pages)
        pages.push_back(p.name);
    EXPECT_EQ(pages, GetParam().pages);
    EXPECT_EQ(messages.details, GetParam().details);
    // Whatever the file, the dictionary read before is gone.
    EXPECT_EQ(frReport1.layout().dictionary.variables.size(), 0u);
    // The name is kept as given, not as the full path the fake is keyed by.
    EXPECT_EQ(frReport1.fileName(), "look.frf");
}

// Empty bytes and a newer version keep the page "Earlier". Broken XML and a bad width leave a
// single unnamed page, with the line in the detail. Version 24 replaces the layout. Unknown kinds
// are named once each, in first-seen order: chart appears twice but is listed once. Past five
// kinds the rest are counted, so f and g become "and 2 more".
INSTANTIATE_TEST_SUITE_P(
    Files, ReportLoadingFiles,
    testing::Values(LoadCase{"Empty", "", {}, {"Earlier"}},
                    LoadCase{"Newer", "<report version=\"26\"><page name=\"New\"/></report>", {"Unsupported FRF format"}, {"Earlier"},
                             {"format version 26 is newer than 25, the newest this program reads"}},
                    LoadCase{"Damaged", "<report version=\"25\"><page name=\"Half", {"Unsupported FRF format"}, {""},
                             {"broken XML (Premature end of document.) at line 1"}},
                    LoadCase{"BadWidth", "<report version=\"25\">\n<page\n width=\"wide\"/></report>", {"Unsupported FRF format"}, {""},
                             {"bad width at line 3"}},
                    LoadCase{"Replaced", "<report version=\"24\"><page name=\"New\"/></report>", {}, {"New"}},
                    LoadCase{"UnknownKinds",
                             "<report version=\"25\"><page name=\"New\"><band kind=\"title\"><chart/><chart/><barcode/>"
                             "</band></page></report>",
                             {"Object kinds \"chart\", \"barcode\" are not supported; the layout is used without them"},
                             {"New"}},
                    LoadCase{"ManyUnknownKinds",
                             "<report version=\"25\"><page name=\"New\"><band kind=\"title\"><a/><b/><c/><a/><d/><e/><f/><g/>"
                             "</band></page></report>",
                             {"Object kinds \"a\", \"b\", \"c\", \"d\", \"e\" and 2 more are not supported; the layout is used"
                              " without them"},
                             {"New"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The error box puts the text in the main message and the detail in the detailed text. An empty
// detail leaves the detailed text empty.
TEST(ReportMessageBox, FoldsTheDetailsUnderTheText)
{
    const auto box = report::BoxReportMessages::box("Unsupported FRF format", "bad width at line 3", nullptr);
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), "Unsupported FRF format");
    EXPECT_EQ(box->detailedText(), "bad width at line 3");
    EXPECT_EQ(report::BoxReportMessages::box("Division by zero", "", nullptr)->detailedText(), "");
}

// A directory named look.frf is refused with false. A plain file with the same name in the current
// folder then loads.
TEST_F(ReportComponent, LooksForTheFileInTheCurrentFolderAndTakesNoDirectory)
{
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_directory("look.frf");
    EXPECT_FALSE(frReport1.LoadFromFile("look.frf"));
    std::filesystem::remove("look.frf");
    std::ofstream("look.frf") << "<report version=\"25\"><page name=\"Here\"/></report>";
    const bool loaded = frReport1.LoadFromFile("look.frf");
    // The old folder is restored before any ASSERT can return early and leave the process in the
    // test folder.
    std::filesystem::current_path(saved);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(frReport1.layout().pages.size(), 1u);
    EXPECT_EQ(frReport1.layout().pages[0].name, "Here");
}

// A file cut off inside the page element is reported as unsupported but still loaded. It leaves
// one page with no objects, which prepares into a single page without commands.
TEST_F(ReportComponent, PreparesTheDamagedFilesEmptyPage)
{
    const std::string path = dir + "/look.frf";
    std::ofstream(path) << "<report version=\"25\"><page";
    EXPECT_TRUE(frReport1.LoadFromFile(path));
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Unsupported FRF format"});
    ASSERT_TRUE(frReport1.PrepareReport());
    frReport1.ShowPreparedReport();
    EXPECT_EQ(preview.pages.pageCount(), 1);
    EXPECT_EQ(preview.pages.page(0).commands.size(), 0u);
}

} // namespace
