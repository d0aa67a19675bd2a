/*
 * Tests the band engine by loading layouts from markup, giving them in-memory data sets and
 * checking which texts land on which page and at what position. The build helper calls
 * BandEngine::buildNextPage in a loop over one PreparedReport, and can stop after a set number of
 * calls. The listing layout's fixed geometry gives the page breaks and per-page totals that
 * several tests trace. Other layouts cover moving and splitting bands, sub-reports, stretching
 * text, variables, and the guards that stop failing, runaway, starved or cancelled builds with an
 * error naming the object.
 */
#include "MemoryDataSet.h"
#include "ReportTestSupport.h"

#include "report/core/BandEngine.h"
#include "report/core/LayoutWriter.h"
#include "report/core/ReportError.h"
#include "report/core/TextMeasure.h"

#include <gtest/gtest.h>

#include <new>

using report::BandEngine;
using report::PreparedReport;

namespace {

// A page 100 mm high with 10 mm margins: the page header, the column titles and the page footer
// leave room for five 10 mm rows (30 to 80 mm).
const std::string listing =
    "<page name=\"P\" width=\"100\" height=\"100\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\">"
    "<band kind=\"pageHeader\" height=\"10\"><text name=\"Head\" width=\"80\" height=\"5\">Header [PAGE#]</text></band>"
    "<band kind=\"title\" height=\"0\"/>"
    "<band kind=\"masterHeader\" height=\"10\"><text name=\"Titles\" width=\"80\" height=\"5\">Titles</text></band>"
    "<band kind=\"masterData\" name=\"Rows\" dataset=\"Items\" height=\"10\">"
    "<text name=\"Name\" width=\"40\" height=\"5\">[LINE#]. [NAME]</text></band>"
    "<band kind=\"masterFooter\" height=\"10\"><text name=\"Foot\" width=\"80\" height=\"5\">last [NAME]</text></band>"
    "<band kind=\"summary\" height=\"10\"><text name=\"Sum\" width=\"80\" height=\"5\">"
    "n=[COUNT()] sum=[SUM(QTY)] min=[MIN(QTY)] max=[MAX(QTY)] avg=[AVG(QTY)]</text></band>"
    "<band kind=\"pageFooter\" height=\"10\"><text name=\"Pages\" width=\"80\" height=\"5\">"
    "Page [PAGE#] of [TOTALPAGES], sum [SUM(QTY)]</text></band>"
    "</page>";

// Result of a build: the pages the engine wrote and how many times buildNextPage was called,
// counting the last call that reported no more pages.
struct Built {
    PreparedReport pages;
    int calls = 0;
};

// Calls buildNextPage until it returns false or until stopAfter calls have been made. The default
// -1 is never reached because calls counts up from 0, so it means build everything. The names are
// passed by reference because the engine moves through their data sets.
Built build(const report::Layout& layout, report::DataNames& names, int stopAfter = -1)
{
    // One measure is shared by every build made through this helper.
    static const report::PlainTextMeasure measure;
    Built b;
    BandEngine engine(layout, names, measure, b.pages);
    bool more = true;
    while (more && b.calls != stopAfter) {
        more = engine.buildNextPage();
        ++b.calls;
    }
    return b;
}

using Texts = std::vector<std::string>;

TEST(BandEngine, BreaksPagesRepeatsHeadersAndFillsInThePageCount)
{
    const auto layout = layoutOf(listing);
    MemoryNames names;
    auto& items = names.add("Items", numberedRows(12));
    const Built b = build(layout, names);
    // The five rows a page holds break twelve rows into pages of 5, 5 and 2, so the page count is
    // 3.
    ASSERT_EQ(b.pages.pageCount(), 3);
    // The page footer's SUM covers only that page's rows: 1+…+5 = 15, 6+…+10 = 40 and 11+12 = 23.
    // The summary covers all twelve rows: 78 in all, mean 6.5.
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"Header 1", "Titles", "1. row 1", "2. row 2", "3. row 3", "4. row 4",
                                          "5. row 5", "Page 1 of 3, sum 15"}));
    EXPECT_EQ(textsOn(b.pages, 1), (Texts{"Header 2", "Titles", "6. row 6", "7. row 7", "8. row 8", "9. row 9",
                                          "10. row 10", "Page 2 of 3, sum 40"}));
    // On the last page the master footer follows the rows and prints the final row's NAME. The
    // summary comes next, and the page footer still sits at 80.
    EXPECT_EQ(textsOn(b.pages, 2), (Texts{"Header 3", "Titles", "11. row 11", "12. row 12", "last row 12",
                                          "n=12 sum=78 min=1 max=12 avg=6.5", "Page 3 of 3, sum 23"}));
    // Bands stack from the top margin; the footer sits at the bottom margin.
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "Header 1").y, 10);
    // Row 1 starts at 30, below the header and the titles; row 5 starts at 30 + 4 × 10 = 70.
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "1. row 1").y, 30);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "5. row 5").y, 70);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "1. row 1").x, 10);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 2, "Page 3 of 3, sum 23").y, 80);
    // The rows ran from the first to the last, which stays current.
    EXPECT_EQ(items.opens, 1);
    EXPECT_EQ(items.current, 11);
}

TEST(BandEngine, BuildsThePageWhenTheDataHasNoRows)
{
    const auto layout = layoutOf(listing);
    MemoryNames names;
    // The field names are given, so NAME and QTY still resolve when the set has no rows.
    names.add("Items", {}, {"NAME", "QTY"});
    const Built b = build(layout, names);
    ASSERT_EQ(b.pages.pageCount(), 1);
    // With no rows the data band prints nothing, but the header, titles, master footer, summary
    // and footer all appear. The footer's NAME is empty, and each aggregate over no rows shows 0.
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"Header 1", "Titles", "last ", "n=0 sum=0 min=0 max=0 avg=0", "Page 1 of 1, sum 0"}));
}

TEST(BandEngine, BuildsNothingForALayoutWithoutPages)
{
    MemoryNames names;
    const report::Layout empty;
    const Built b = build(empty, names);
    EXPECT_EQ(b.pages.pageCount(), 0);
    // A layout with no pages makes the first call return false at once, so exactly one call is
    // made and nothing is built.
    EXPECT_EQ(b.calls, 1);
}

TEST(BandEngine, BuildsOnePagePerCallAndStopsWhenAsked)
{
    const auto layout = layoutOf(listing);
    MemoryNames names;
    auto& items = names.add("Items", numberedRows(12));
    // Stopping after one call shows that each call builds a single page and reads only as far as
    // the row that forced the break.
    const Built b = build(layout, names, 1);
    EXPECT_EQ(b.pages.pageCount(), 1);
    // The sixth row, which did not fit on the first page, has opened the second; no more was read.
    EXPECT_EQ(items.current, 6);
}

TEST(BandEngine, MovesABandThatDoesNotFitAndSplitsOnlyOneTallerThanAPage)
{
    // Between 10 mm margins the page holds 80 mm. The 50 mm title fills 10–60, and the 40 mm data
    // band would end at 100, so it moves whole to page 2 (10–50). The 110 mm summary is taller
    // than any page, so it is the only band split; it starts at 50 on page 2.
    const auto layout = layoutOf(
        "<page width=\"100\" height=\"100\" top=\"10\" bottom=\"10\">"
        "<band kind=\"title\" height=\"50\"><text width=\"10\" height=\"5\">title</text></band>"
        "<band kind=\"masterData\" height=\"40\"><text width=\"10\" height=\"5\">fits on the next page</text></band>"
        "<band kind=\"summary\" height=\"110\"><text width=\"10\" height=\"5\">top</text>"
        "<text top=\"100\" width=\"10\" height=\"5\">below a page</text></band></page>");
    MemoryNames names;
    const Built b = build(layout, names);
    ASSERT_EQ(b.pages.pageCount(), 3);
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"title"}));
    EXPECT_EQ(textsOn(b.pages, 1), (Texts{"fits on the next page", "top"}));
    EXPECT_EQ(textsOn(b.pages, 2), (Texts{"below a page"}));
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "top").y, 50);
    // 40 mm of the band went on page 2 (50..90), so its 100 mm mark is 60 mm into page 3.
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 2, "below a page").y, 70);
}

TEST(BandEngine, ReportsTheFailingObjectWithTheErrorsOwnMessage)
{
    const auto layout = layoutOf(listing);
    MemoryNames names;
    // The single row has QTY but no NAME, so evaluating the text object Name fails. The message
    // puts the object's name before the data set's own message.
    names.add("Items", {{{"QTY", report::Value::ofNumber(1)}}}); // no NAME
    try {
        build(layout, names);
        FAIL();
    } catch (const report::BuildError& e) {
        EXPECT_EQ(std::string(e.what()), "Name: Items: Field 'NAME' not found");
        EXPECT_EQ(e.objectName(), "Name");
    }
}

// A layout that must fail, the exact message its BuildError must carry, and a name for the
// generated test.
struct FaultCase {
    const char* name;
    std::string layout;
    std::string message;
};

class BandEngineFault : public testing::TestWithParam<FaultCase> {};

// Each layout is built over two rows of Items; reaching the line after build means the fault went
// unnoticed.
TEST_P(BandEngineFault, StopsTheBuild)
{
    MemoryNames names;
    names.add("Items", numberedRows(2));
    const auto layout = layoutOf(GetParam().layout);
    try {
        build(layout, names);
        FAIL();
    } catch (const report::BuildError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Each message begins with the band or object that failed. A bare field is unknown outside a data
// band, and a qualifier must name a data set. A parse error kept from loading surfaces with its
// position, and a total's band argument must exist. Two variables that name each other are caught,
// and a 60 mm page header on a 50 mm page leaves no room.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BandEngineFault,
    testing::Values(
        FaultCase{"UnknownDataSet", "<page><band kind=\"masterData\" name=\"B\" dataset=\"Nowhere\"/></page>",
                  "B: Unknown data set 'Nowhere'"},
        FaultCase{"BareNameOutsideADataBand", "<page><band kind=\"title\"><text name=\"T\">[NAME]</text></band></page>",
                  "T: Unknown name 'NAME'"},
        FaultCase{"QualifierUnknown", "<page><band kind=\"title\"><text name=\"T\">[Other.\"NAME\"]</text></band></page>",
                  "T: Unknown data set 'Other'"},
        FaultCase{"BadExpression", "<page><band kind=\"title\"><text name=\"T\">[1 +]</text></band></page>",
                  "T: Unexpected end at position 4 in \"1 +\""},
        FaultCase{"TotalOverUnknownBand", "<page><band kind=\"title\"><text name=\"T\">[SUM(1, Nowhere)]</text></band></page>",
                  "T: Unknown band 'Nowhere'"},
        FaultCase{"VariableInACircle",
                  "<dictionary><variable name=\"A\">B</variable><variable name=\"B\">A</variable></dictionary>"
                  "<page><band kind=\"title\"><text name=\"T\">[A]</text></band></page>",
                  "T: Variable 'A' refers to itself"},
        FaultCase{"HeadersFillThePage",
                  "<page height=\"50\" top=\"0\" bottom=\"0\"><band kind=\"pageHeader\" name=\"H\" height=\"60\"/></page>",
                  "H: The page's headers and footer leave no room for its bands"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandEngine, ReadsVariablesAndQualifiedFieldsOfOtherDataSets)
{
    // Doubled is worked out for each Items row: QTY 1 and 2 give 2 and 4.
    const auto layout = layoutOf(
        "<dictionary><variable name=\"Doubled\">QTY * 2</variable></dictionary>"
        "<page><band kind=\"title\"><text>[Totals.\"SUM\"] [Form1.Totals.\"SUM\"]</text></band>"
        "<band kind=\"masterData\" dataset=\"Items\"><text>[Doubled]</text></band></page>");
    MemoryNames names;
    names.add("Items", numberedRows(2));
    // Totals is opened and moved to its first row before the build, so its qualified field reads 3
    // in the title even though no band runs over it. The Form1. prefix reads the same field.
    names.add("Totals", {{{"SUM", report::Value::ofNumber(3)}}}).openIfClosed();
    names.bandSource("Totals")->first();
    const Built b = build(layout, names);
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"3 3", "2", "4"}));
}

TEST(BandEngine, DrawsASubReportInsideItsBand)
{
    const auto layout = layoutOf(
        "<page left=\"10\" top=\"10\"><band kind=\"title\" height=\"20\"><text width=\"10\" height=\"5\">before</text>"
        "<subreport left=\"30\" top=\"5\" width=\"50\" height=\"10\" page=\"Sub\"/></band>"
        "<band kind=\"summary\" height=\"5\"><text width=\"10\" height=\"5\">after</text></band></page>"
        "<page name=\"Sub\" subreport=\"1\"><band kind=\"masterData\" dataset=\"Items\" height=\"8\">"
        "<text width=\"10\" height=\"5\">[NAME]</text></band></page>");
    MemoryNames names;
    names.add("Items", numberedRows(3));
    const Built b = build(layout, names);
    ASSERT_EQ(b.pages.pageCount(), 1); // the sub-report page is no page of its own
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"before", "row 1", "row 2", "row 3", "after"}));
    // The title band starts at the top margin of 10, so the sub-report sits at x 10 + 30 = 40 and
    // y 10 + 5 = 15. Its 8 mm rows fall at 15, 23 and 31 and end at 39, past the band's own bottom
    // at 30, so the summary follows at 39.
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "row 1").x, 40);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "row 1").y, 15);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "row 3").y, 31);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "after").y, 39);
}

TEST(BandEngine, GrowsABandForAStretchingWrappedText)
{
    // 10 pt: an em is 3.53 mm, a line 4.23 mm; 20 mm holds 11 ASCII characters a line.
    const auto layout = layoutOf(
        "<page><band kind=\"title\" height=\"5\"><text width=\"20\" height=\"5\" wrap=\"1\" stretch=\"1\">"
        "aaaa bbbb cccc dddd eeee</text></band>"
        "<band kind=\"summary\" height=\"5\"><text width=\"10\" height=\"5\">next</text></band></page>");
    MemoryNames names;
    const Built b = build(layout, names);
    // At 11 characters a line the text wraps as "aaaa bbbb" (9), "cccc dddd" (9) and "eeee", so
    // three lines. The 5 mm band grows to 3 × 4.23 ≈ 12.7 mm and the summary starts near 10 +
    // 12.7.
    const double line = 10 * 25.4 / 72 * 1.2;
    EXPECT_NEAR(boxOf(b.pages, 0, "next").y, 10 + 3 * line, 0.01);
}

TEST(BandEngine, LeavesTheLayoutAsItWas)
{
    const auto layout = layoutOf(listing);
    // Writing the layout out before and after the build and comparing the two texts catches any
    // change the build makes to the pages, bands or objects it was given.
    const std::string before = report::LayoutWriter::write(layout);
    MemoryNames names;
    names.add("Items", numberedRows(7));
    build(layout, names);
    EXPECT_EQ(report::LayoutWriter::write(layout), before);
}

TEST(BandEngine, PutsTheTitleAboveThePageHeaderOnTheFirstPageOnly)
{
    const auto layout = layoutOf(
        "<page height=\"60\" top=\"10\" bottom=\"10\">"
        "<band kind=\"pageHeader\" height=\"5\"><text width=\"20\" height=\"5\">Head [PAGE#]</text></band>"
        "<band kind=\"title\" height=\"8\"><text width=\"20\" height=\"5\">Title</text></band>"
        "<band kind=\"masterData\" dataset=\"Items\" height=\"10\"><text width=\"20\" height=\"5\">[NAME]</text></band>"
        "</page>");
    MemoryNames names;
    names.add("Items", numberedRows(5));
    const Built b = build(layout, names);
    // Between 10 and 50 mm, page 1 takes the title at 10–18, then the header at 18–23 and rows at
    // 23 and 33; a third row would end at 53. Page 2 has no title: the header takes 10–15 and rows
    // start at 15, 25 and 35, the last ending at 45.
    ASSERT_EQ(b.pages.pageCount(), 2);
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"Title", "Head 1", "row 1", "row 2"}));
    EXPECT_EQ(textsOn(b.pages, 1), (Texts{"Head 2", "row 3", "row 4", "row 5"}));
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "Title").y, 10);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "Head 1").y, 18);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 0, "row 1").y, 23);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "Head 2").y, 10);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "row 3").y, 15);
}

TEST(BandEngine, RepeatsASubReportsHeaderOnEveryPageItsRowsContinueOn)
{
    // 80 mm below the page header: the sub-report, drawn from its band's top, puts its header
    // and six rows on page 1.
    const auto layout = layoutOf(
        "<page height=\"100\" top=\"10\" bottom=\"10\" left=\"10\">"
        "<band kind=\"pageHeader\" height=\"10\"><text width=\"20\" height=\"5\">Page [PAGE#]</text></band>"
        "<band kind=\"title\" height=\"10\"><subreport left=\"5\" width=\"50\" height=\"10\" page=\"Sub\"/></band>"
        "<band kind=\"summary\" height=\"10\"><text width=\"20\" height=\"5\">end</text></band></page>"
        "<page name=\"Sub\" subreport=\"1\">"
        "<band kind=\"masterHeader\" height=\"10\"><text width=\"20\" height=\"5\">Names</text></band>"
        "<band kind=\"masterData\" dataset=\"Items\" height=\"10\"><text width=\"20\" height=\"5\">[NAME]</text></band>"
        "</page>");
    MemoryNames names;
    names.add("Items", numberedRows(8));
    const Built b = build(layout, names);
    // The page header fills 10–20, and the sub-report starts at the title band's top, 20: its
    // header takes 20–30 and rows 30–90, six of them. Page 2 repeats the header at y 20 below the
    // page header. Rows 7 and 8 follow at 30 and 40, and the summary comes after the sub-report.
    ASSERT_EQ(b.pages.pageCount(), 2);
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"Page 1", "Names", "row 1", "row 2", "row 3", "row 4", "row 5", "row 6"}));
    EXPECT_EQ(textsOn(b.pages, 1), (Texts{"Page 2", "Names", "row 7", "row 8", "end"}));
    // The repeated header keeps the sub-report's place across the page.
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "Names").x, 15);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "Names").y, 20);
    EXPECT_DOUBLE_EQ(boxOf(b.pages, 1, "row 7").y, 30);
}

// Sub-reports ten to a band, `depth` levels down: ten to the power of `depth` leaves.
std::string fannedSubReports(int depth)
{
    std::string objects;
    auto band = [](int level, const std::string& next) {
        std::string s = "<band kind=\"title\" name=\"Level" + std::to_string(level) + "\" height=\"0\">";
        for (int i = 0; i < 10; ++i)
            s += "<subreport name=\"Sub" + std::to_string(level) + "_" + std::to_string(i) + "\" page=\"" + next + "\"/>";
        return s + "</band>";
    };
    // Page P holds band Level0 with ten sub-reports of page S1. Each page S1 to S(depth-1) holds
    // ten sub-reports of the next page, and all bands are 0 mm high.
    std::string layout = "<page name=\"P\">" + band(0, "S1") + "</page>";
    for (int level = 1; level <= depth; ++level) {
        layout += "<page name=\"S" + std::to_string(level) + "\" subreport=\"1\">";
        // The deepest page ends the chain with a single leaf text instead of more sub-reports.
        layout += level < depth ? band(level, "S" + std::to_string(level + 1))
                                : "<band kind=\"title\" name=\"Leaf\" height=\"0\"><text name=\"Leaf\">leaf</text></band>";
        layout += "</page>";
    }
    return layout;
}

// Variables that each use the one before ten times, `depth` deep.
std::string stackedVariables(int depth)
{
    // V0 reads QTY, and each Vn adds ten copies of V(n-1), so V1 = 10 × QTY and V9 = 10^9 × QTY.
    std::string layout = "<dictionary><variable name=\"V0\">QTY</variable>";
    for (int level = 1; level <= depth; ++level) {
        layout += "<variable name=\"V" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            layout += (i ? " + V" : "V") + std::to_string(level - 1);
        layout += "</variable>";
    }
    return layout + "</dictionary><page><band kind=\"masterData\" dataset=\"Items\">"
                    "<text name=\"Total\" width=\"50\">[V" + std::to_string(depth) + "]</text></band></page>";
}

TEST(BandEngine, WorksOutEachVariableOnceForAllItsUses)
{
    // The texts are 10^9 × QTY for QTY 1 and 2. With ten uses per level, nine levels would mean
    // 10^9 evaluations of V0 per row if every use were worked out anew.
    const auto layout = layoutOf(stackedVariables(9));
    MemoryNames names;
    names.add("Items", numberedRows(2));
    const Built b = build(layout, names);
    EXPECT_EQ(textsOn(b.pages, 0), (Texts{"1000000000", "2000000000"}));
}

// A layout that must stop, a prefix its failing object's name must start with, and the exact
// message.
struct RunawayCase {
    const char* name;
    std::string layout;
    std::string object;
    std::string message;
};

class BandEngineRunaway : public testing::TestWithParam<RunawayCase> {};

// Layouts whose work or pages would grow far beyond their data stop early with a message.
TEST_P(BandEngineRunaway, StopsWithAMessageNamingTheObject)
{
    const auto layout = layoutOf(GetParam().layout);
    MemoryNames names;
    names.add("Items", numberedRows(3));
    try {
        build(layout, names);
        FAIL() << "the build should stop";
    } catch (const report::BuildError& e) {
        // Only a prefix of the object name is compared, so the fan-out case's empty prefix accepts
        // any object.
        EXPECT_EQ(e.objectName().substr(0, GetParam().object.size()), GetParam().object);
        EXPECT_EQ(e.message(), GetParam().message);
    }
}

// The fan-out has no data band, so 0 rows, yet depth 8 asks for 10^8 leaf texts. In the margin
// cases, 20.000001 − 10 − 10 leaves 0.000001 mm and 30 − 20 − 9.9999 leaves 0.0001 mm, so no 5 mm
// row could ever be placed.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BandEngineRunaway,
    testing::Values(
        RunawayCase{"SubReportsTenToABandEightDeep", fannedSubReports(8), "",
                    "The report takes more steps than its 0 rows can need: its sub-reports or variables repeat "
                    "too often"},
        RunawayCase{"NoRoomBetweenTheMargins",
                    "<page name=\"P\" height=\"20.000001\" top=\"10\" bottom=\"10\">"
                    "<band kind=\"masterData\" dataset=\"Items\" height=\"5\"><text>[NAME]</text></band></page>",
                    "P", "The page's margins, headers and footer leave no room for its bands"},
        RunawayCase{"NoRoomBelowTheFooter",
                    "<page name=\"P\" height=\"30\" top=\"10\" bottom=\"10\">"
                    "<band kind=\"pageFooter\" height=\"9.9999\"/>"
                    "<band kind=\"masterData\" dataset=\"Items\" height=\"5\"><text>[NAME]</text></band></page>",
                    "P", "The page's margins, headers and footer leave no room for its bands"}),
    [](const auto& info) { return std::string(info.param.name); });

// A data set that runs out of memory where the case says.
class StarvedDataSet : public MemoryDataSet {
public:
    // With Field, reading NAME throws; with Next, moving to the next row throws.
    enum class Where { Field, Next };
    // Three numbered rows under the data set name that the listing's data band asks for.
    StarvedDataSet(Where where) : MemoryDataSet("Items", numberedRows(3)), where_(where) {}
    std::optional<report::Value> value(std::string_view field) const override
    {
        // Only NAME fails, so the failure belongs to the text object that prints it.
        if (where_ == Where::Field && field == "NAME")
            throw std::bad_alloc();
        return MemoryDataSet::value(field);
    }
    void next() override
    {
        if (where_ == Where::Next)
            throw std::bad_alloc();
        MemoryDataSet::next();
    }

private:
    Where where_;
};

// Hands out the one starved data set for every band and field lookup, whatever name is asked.
class StarvedNames : public report::DataNames {
public:
    explicit StarvedNames(StarvedDataSet::Where where) : items(where) {}
    report::ReportDataSet* bandSource(std::string_view) override { return &items; }
    report::ReportDataSet* fieldSource(std::string_view) override { return &items; }
    StarvedDataSet items;
};

TEST(BandEngine, SaysWhichObjectRanOutOfMemory)
{
    // Reading NAME fails inside the text object Name, and advancing the rows fails in the band
    // Rows. Each bad_alloc must come back as a BuildError naming that object.
    const std::pair<StarvedDataSet::Where, std::string> cases[] = {
        {StarvedDataSet::Where::Field, "Name: The report needs more memory than there is"},
        {StarvedDataSet::Where::Next, "Rows: The report needs more memory than there is"},
    };
    const auto layout = layoutOf(listing);
    for (const auto& [where, message] : cases) {
        StarvedNames names(where);
        try {
            build(layout, names);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the other case.
            ADD_FAILURE() << message;
        } catch (const report::BuildError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(BandEngine, AsksTheCancelCheckInsideALongPageAndStopsWhenItSaysSo)
{
    // Depth 8 fans out to 10^8 leaves on one page, so the check is asked repeatedly before that
    // page ends.
    const auto layout = layoutOf(fannedSubReports(8));
    MemoryNames names;
    names.add("Items", numberedRows(1));
    static const report::PlainTextMeasure measure;
    PreparedReport pages;
    BandEngine engine(layout, names, measure, pages);
    int asked = 0;
    // The check counts its calls and asks to cancel on the fifth.
    engine.setCancelCheck([&asked] { return ++asked == 5; });
    EXPECT_THROW(engine.buildNextPage(), report::BuildCancelled);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(engine.pagesBuilt(), 0) << "the one long page was not finished";
}

} // namespace
