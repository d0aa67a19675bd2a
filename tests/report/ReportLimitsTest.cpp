// Layouts at the edges of the report's limits: what the reader accepts builds into pages that
// are shown, saved and loaded back; the rest is refused when read (or, for room that only the
// build knows, when built).
#include "MemoryDataSet.h"

#include "report/core/BandEngine.h"
#include "report/core/LayoutReader.h"
#include "report/core/PreparedReport.h"
#include "report/core/ReportError.h"
#include "report/core/TextMeasure.h"

#include <gtest/gtest.h>

using report::LayoutReader;

namespace {

// Refused means the reader returns Damaged, BuildStops means the build throws a ReportError, and
// LoadsBack means the pages survive a save and load with the same command counts.
enum class Fate { Refused, BuildStops, LoadsBack };

struct EdgeCase {
    const char* name;
    std::string body; // inside <report>
    Fate fate;
};

// Repeats "word " count times, trailing space included, so words(40) is 200 characters.
std::string words(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "word ";
    return out;
}

std::string text(const std::string& attributes, const std::string& content = "x")
{
    return "<text " + attributes + ">" + content + "</text>";
}

// Attributes are pasted into the tag as given; the name defaults to "P", which subreport cases
// replace with "S" or "T".
std::string page(const std::string& attributes, const std::string& bands = "", const std::string& name = "P")
{
    return "<page name=\"" + name + "\" " + attributes + ">" + bands + "</page>";
}

// Every band from this helper is 10 high.
std::string band(const std::string& kind, const std::string& objects, const std::string& more = "")
{
    return "<band kind=\"" + kind + "\" height=\"10\" " + more + ">" + objects + "</band>";
}

class ReportLimitsEdge : public testing::TestWithParam<EdgeCase> {};

// Reads the body inside a version 25 report element. A refused case must come back Damaged with a
// non-empty fault. Otherwise the layout must read and is built over three numbered rows named
// "Items". A ReportError is accepted only for BuildStops. Every other case must give at least one
// page, each page must open without throwing, and a byte round trip must keep the page count and
// each page's command count.
TEST_P(ReportLimitsEdge, IsRefusedOrLoadsBack)
{
    const EdgeCase& c = GetParam();
    const auto read = LayoutReader::read("<report version=\"25\">" + c.body + "</report>");
    if (c.fate == Fate::Refused) {
        EXPECT_EQ(read.outcome, LayoutReader::Outcome::Damaged);
        EXPECT_FALSE(read.fault.empty());
        return;
    }
    ASSERT_EQ(read.outcome, LayoutReader::Outcome::Read) << read.fault;
    MemoryNames names;
    names.add("Items", numberedRows(3));
    // Static, so the single measure is shared by all cases.
    static const report::PlainTextMeasure measure;
    report::PreparedReport pages;
    try {
        report::BandEngine engine(read.layout, names, measure, pages);
        // Builds until the engine reports no further page.
        while (engine.buildNextPage()) {
        }
    } catch (const report::ReportError& e) {
        EXPECT_EQ(c.fate, Fate::BuildStops) << e.what();
        return;
    }
    ASSERT_EQ(c.fate, Fate::LoadsBack);
    ASSERT_GT(pages.pageCount(), 0);
    for (int p = 0; p < pages.pageCount(); ++p)
        EXPECT_NO_THROW((void)pages.page(p)) << "page " << p + 1 << " is shown damaged";
    const auto loaded = report::PreparedReport::fromBytes(pages.toBytes(), "edge.frp");
    ASSERT_EQ(loaded.pageCount(), pages.pageCount());
    for (int p = 0; p < loaded.pageCount(); ++p)
        EXPECT_EQ(loaded.page(p).commands.size(), pages.page(p).commands.size()) << "page " << p + 1;
}

const std::string tenMetres = "width=\"10000\" height=\"10000\"";
// Size 1000 is the largest font the reader accepts, since FontLargerThanTheLargest with 1001 is
// refused.
const std::string stretched = "width=\"20\" height=\"10\" size=\"1000\" wrap=\"1\" stretch=\"1\"";

// Offsets add along subreports. 10 + 4000 + 4000 + 4000 is refused, while 10 + 40 + 40 + 40 reads.
// MarginsLeaveASliver leaves 297 − 10 − 286.9999 = 0.0001 of page height. HeadersLeaveASliver
// leaves 100 − 99.9999 = 0.0001 under the header for a band of 50. Both read, and only the build
// finds there is no room.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReportLimitsEdge,
    testing::Values(
        EdgeCase{"TenMetrePageWithObjectsInside",
                 page(tenMetres + " left=\"10\" top=\"10\"",
                      band("title", text("left=\"9000\" top=\"-10000\" width=\"10000\" height=\"10000\""))),
                 Fate::LoadsBack},
        EdgeCase{"LargeMarginAndPositionAcross",
                 page(tenMetres + " left=\"5000\" right=\"10\"", band("title", text("left=\"9000\" width=\"100\" height=\"5\""))),
                 Fate::Refused},
        EdgeCase{"NegativeOffsetsBeyondTheLeftEdge",
                 page("left=\"0\"", band("title", "<subreport left=\"-6000\" page=\"S\"/>"))
                     + page("subreport=\"1\"", band("title", text("left=\"-6000\" width=\"5\" height=\"5\"")), "S"),
                 Fate::Refused},
        EdgeCase{"HeaderObjectBelowTenMetres",
                 page(tenMetres, band("pageHeader", text("top=\"9000\" width=\"5\" height=\"5\""))), Fate::Refused},
        EdgeCase{"FooterObjectFarDown",
                 page("", band("pageFooter", text("top=\"9800\" width=\"5\" height=\"5\""))), Fate::Refused},
        EdgeCase{"SubReportOffsetsAddUp",
                 page("left=\"10\"", band("title", "<subreport left=\"4000\" page=\"S\"/>"))
                     + page("subreport=\"1\"", band("title", "<subreport left=\"4000\" page=\"T\"/>"), "S")
                     + page("subreport=\"1\"", band("title", text("left=\"4000\" width=\"5\" height=\"5\"")), "T"),
                 Fate::Refused},
        EdgeCase{"SubReportOffsetsInside",
                 page("left=\"10\"", band("title", "<subreport left=\"40\" page=\"S\"/>"))
                     + page("subreport=\"1\"", band("title", "<subreport left=\"40\" page=\"T\"/>"), "S")
                     + page("subreport=\"1\"", band("title", text("left=\"40\" width=\"5\" height=\"5\"")), "T"),
                 Fate::LoadsBack},
        EdgeCase{"StretchedTextInTheLargestFont",
                 page("", band("masterData", text(stretched, "[NAME] " + words(40)), "dataset=\"Items\"")), Fate::LoadsBack},
        EdgeCase{"StretchedTextOnATenMetrePage",
                 page(tenMetres, band("title", text(stretched, words(400)))), Fate::LoadsBack},
        EdgeCase{"FontLargerThanTheLargest", page("", band("title", text("size=\"1001\""))), Fate::Refused},
        EdgeCase{"MarginsLeaveASliver", page("height=\"297\" top=\"10\" bottom=\"286.9999\"", band("title", "")),
                 Fate::BuildStops},
        EdgeCase{"HeadersLeaveASliver",
                 page("height=\"100\" top=\"0\" bottom=\"0\"", std::string("<band kind=\"pageHeader\" height=\"99.9999\"/>")
                                                               + "<band kind=\"masterData\" dataset=\"Items\" height=\"50\"/>"),
                 Fate::BuildStops}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
