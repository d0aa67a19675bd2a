/*
 * Tests reading layouts from their XML form and writing them back. wrap puts a body inside the
 * report root with a version attribute. Each test reads it with LayoutReader::read and checks the
 * outcome (Read, Newer or Damaged), the fault text and the pages, bands, objects and dictionary
 * built. Other suites cover splitting text into literals and bracketed expressions, a
 * write-read-write round trip that must give the same text, and numbers that must survive writing
 * exactly, including under a comma-decimal locale.
 */
#include "report/core/LayoutReader.h"
#include "report/core/LayoutWriter.h"
#include "report/core/ReportError.h"

#include <gtest/gtest.h>

#include <clocale>

using report::BandKind;
using report::Layout;
using report::LayoutReader;
using report::ObjectKind;

namespace {

// The default version 25 reads as current, while 26 already counts as newer.
std::string wrap(const std::string& body, const std::string& version = "25")
{
    return "<?xml version=\"1.0\"?>\n<report version=\"" + version + "\">" + body + "</report>";
}

// One page with a data band and a text object, used where only the version or the framing matters.
const std::string onePage = "<page name=\"P1\"><band kind=\"masterData\" dataset=\"frDBDataSet2\" height=\"5\">"
                            "<text name=\"Memo1\" width=\"20\" height=\"5\">[CMNAME]</text></band></page>";

} // namespace

TEST(LayoutReader, ReadsPagesBandsObjectsAndDictionary)
{
    const auto r = LayoutReader::read(wrap(
        "<dictionary><variable name=\"Doubled\">QNT * 2</variable><alias name=\"Sales\" dataset=\"frDBDataSet2\"/></dictionary>"
        "<page name=\"P1\" width=\"297\" height=\"210\" orientation=\"landscape\" left=\"5\">"
        "<band kind=\"title\" height=\"12\"><text name=\"Memo1\" left=\"1\" top=\"2\" width=\"50\" height=\"8\" font=\"宋体\" size=\"14\""
        " bold=\"1\" align=\"center\" valign=\"bottom\" frame=\"left,bottom\" color=\"#ff0000\" format=\"#,##0.00\">Total: [ADOQuery1.\"Thj\"] 元</text>"
        "<line name=\"Line1\" top=\"11\" width=\"190\" lineWidth=\"0.5\"/>"
        "<picture name=\"Picture1\" width=\"10\" height=\"10\">iVBORw0=</picture></band>"
        "<band kind=\"summary\" height=\"10\"><subreport name=\"Sub1\" width=\"100\" height=\"10\" page=\"S\"/></band></page>"
        "<page name=\"S\" subreport=\"1\"><band kind=\"masterData\" dataset=\"frDBDataSet1\" height=\"5\"/></page>"));
    ASSERT_EQ(r.outcome, LayoutReader::Outcome::Read) << r.fault;
    const Layout& l = r.layout;
    ASSERT_EQ(l.pages.size(), 2u);
    EXPECT_TRUE(l.pages[0].landscape);
    EXPECT_DOUBLE_EQ(l.pages[0].size().widthMm, 210);
    EXPECT_DOUBLE_EQ(l.pages[0].leftMm, 5);
    ASSERT_EQ(l.pages[0].bands.size(), 2u);
    const auto& title = l.pages[0].bands[0];
    EXPECT_EQ(title.kind, BandKind::ReportTitle);
    ASSERT_EQ(title.objects.size(), 3u);
    const auto& memo = title.objects[0];
    EXPECT_EQ(memo.style.fontFamily, "宋体");
    EXPECT_TRUE(memo.style.bold);
    EXPECT_EQ(memo.style.hAlign, report::HAlign::Center);
    EXPECT_EQ(memo.style.vAlign, report::VAlign::Bottom);
    // A comma-separated frame list becomes the bitwise OR of its sides.
    EXPECT_EQ(memo.style.frame, report::FrameLeft | report::FrameBottom);
    // A six-digit colour has no alpha digits and is stored with alpha FF, as 0xFFFF0000.
    EXPECT_EQ(memo.style.color, 0xFFFF0000u);
    // The text splits into a literal, the qualified field and another literal; the quotes around
    // Thj are not kept in the stored names.
    ASSERT_EQ(memo.parts.size(), 3u);
    EXPECT_EQ(memo.parts[0].literal, "Total: ");
    ASSERT_TRUE(memo.parts[1].expression);
    EXPECT_EQ(memo.parts[1].expression->names, (std::vector<std::string>{"ADOQuery1", "Thj"}));
    EXPECT_EQ(memo.parts[2].literal, " 元");
    EXPECT_EQ(title.objects[1].kind, ObjectKind::Line);
    EXPECT_EQ(title.objects[2].kind, ObjectKind::Picture);
    EXPECT_EQ(title.objects[2].image.substr(1, 3), "PNG");
    EXPECT_EQ(l.pages[0].bands[1].objects[0].subPage, "S");
    EXPECT_TRUE(l.pages[1].subReport);
    ASSERT_EQ(l.dictionary.variables.size(), 1u);
    EXPECT_TRUE(l.dictionary.variables[0].expression);
    ASSERT_EQ(l.dictionary.aliases.size(), 1u);
    EXPECT_EQ(l.dictionary.aliases[0].dataSet, "frDBDataSet2");
}

TEST(LayoutReader, ReadsOlderVersionsAndRefusesNewerOnes)
{
    EXPECT_EQ(LayoutReader::read(wrap(onePage, "1")).outcome, LayoutReader::Outcome::Read);
    EXPECT_EQ(LayoutReader::read(wrap(onePage, "25")).outcome, LayoutReader::Outcome::Read);
    // Versions 1 through 25 read, and a newer file yields no pages. The version is checked before
    // the content, so even an unknown element under version 99 reports Newer rather than Damaged.
    const auto newer = LayoutReader::read(wrap(onePage, "26"));
    EXPECT_EQ(newer.outcome, LayoutReader::Outcome::Newer);
    EXPECT_TRUE(newer.layout.pages.empty());
    // A newer file is recognised by its version even when the rest would not be understood.
    EXPECT_EQ(LayoutReader::read(wrap("<gadget/>", "99")).outcome, LayoutReader::Outcome::Newer);
}

struct DamagedCase {
    const char* name;
    std::string bytes;
};

class LayoutReaderDamaged : public testing::TestWithParam<DamagedCase> {};

// A damaged file yields no pages and a non-empty fault text.
TEST_P(LayoutReaderDamaged, LeavesNoLayout)
{
    const auto r = LayoutReader::read(GetParam().bytes);
    EXPECT_EQ(r.outcome, LayoutReader::Outcome::Damaged);
    EXPECT_TRUE(r.layout.pages.empty());
    EXPECT_FALSE(r.fault.empty());
}

// Damage covers the framing: not XML, cut short, wrong root, a missing, non-numeric or zero
// version, or trailing content. It also covers bad values: an unknown band kind, a non-number, a
// negative height, margins that meet across the page, a colour name or a picture not in base64.
// Broken structure counts too: a missing sub-report page, a sub-report page that includes itself,
// or an element inside text.
INSTANTIATE_TEST_SUITE_P(
    Files, LayoutReaderDamaged,
    testing::Values(DamagedCase{"NotXml", "FRF\x19\x00\x00 binary"}, DamagedCase{"Truncated", wrap(onePage).substr(0, 80)},
                    DamagedCase{"OtherRoot", "<layout version=\"25\"/>"}, DamagedCase{"NoVersion", "<report/>"},
                    DamagedCase{"VersionNotANumber", wrap(onePage, "x25")}, DamagedCase{"VersionZero", wrap(onePage, "0")},
                    DamagedCase{"UnknownBandKind", wrap("<page><band kind=\"detail\"/></page>")},
                    DamagedCase{"BadNumber", wrap("<page width=\"wide\"/>")},
                    DamagedCase{"NegativeHeight", wrap("<page><band kind=\"title\" height=\"-1\"/></page>")},
                    DamagedCase{"MarginsFillThePage", wrap("<page width=\"100\" left=\"50\" right=\"50\"/>")},
                    DamagedCase{"BadColour", wrap("<page><band kind=\"title\"><text color=\"red\"/></band></page>")},
                    DamagedCase{"PictureNotBase64", wrap("<page><band kind=\"title\"><picture>@@@</picture></band></page>")},
                    DamagedCase{"SubReportPageMissing",
                                wrap("<page><band kind=\"title\"><subreport page=\"Nowhere\"/></band></page>")},
                    DamagedCase{"SubReportInACircle",
                                wrap("<page><band kind=\"title\"><subreport page=\"S\"/></band></page>"
                                     "<page name=\"S\" subreport=\"1\"><band kind=\"title\"><subreport page=\"S\"/></band></page>")},
                    DamagedCase{"ElementInsideText", wrap("<page><band kind=\"title\"><text><b/></text></band></page>")},
                    DamagedCase{"TrailingContent", wrap(onePage) + "<report version=\"25\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutReader, LeavesOutObjectsOfUnknownKindsNamingEachOnce)
{
    // chart appears twice but is named once, in order of first sight, followed by barcode. The
    // element nested in a chart is skipped with it, so only the text remains.
    const auto r = LayoutReader::read(wrap("<page><band kind=\"title\"><chart/><text>A</text><chart><x/></chart>"
                                           "<barcode/></band></page>"));
    ASSERT_EQ(r.outcome, LayoutReader::Outcome::Read);
    EXPECT_EQ(r.unknownKinds, (std::vector<std::string>{"chart", "barcode"}));
    ASSERT_EQ(r.layout.pages[0].bands[0].objects.size(), 1u);
    EXPECT_EQ(r.layout.pages[0].bands[0].objects[0].text, "A");
}

TEST(LayoutReader, KeepsAnExpressionThatDoesNotParseForTheBuildToReport)
{
    // SUM(QNT lacks its closing parenthesis, yet the file still reads; the parse error stays on
    // the object for the build to report.
    const auto r = LayoutReader::read(wrap("<page><band kind=\"title\"><text name=\"Memo1\">[SUM(QNT]</text></band></page>"));
    ASSERT_EQ(r.outcome, LayoutReader::Outcome::Read);
    EXPECT_NE(r.layout.pages[0].bands[0].objects[0].parseError, "");
}

struct TextCase {
    const char* name;
    const char* text;
    std::vector<std::string> parts; // literals as they are, expressions as {source}
};

class LayoutText : public testing::TestWithParam<TextCase> {};

TEST_P(LayoutText, SplitsLiteralsAndExpressions)
{
    std::vector<std::string> got;
    // Expression parts are shown as {source} and literals as they are, so one vector compares
    // both.
    for (const auto& p : LayoutReader::parseText(GetParam().text))
        got.push_back(p.expression ? "{" + p.source + "}" : p.literal);
    EXPECT_EQ(got, GetParam().parts);
}

// "[[" is a literal open bracket, and the "]" after it is plain text. Brackets inside quotes
// within an expression do not end it.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutText,
    testing::Values(TextCase{"Plain", "no brackets", {"no brackets"}},
                    TextCase{"Mixed", "Page [PAGE#] of [TOTALPAGES]", {"Page ", "{PAGE#}", " of ", "{TOTALPAGES}"}},
                    TextCase{"DoubledBracket", "[[literal] [QNT]", {"[literal] ", "{QNT}"}},
                    TextCase{"BracketInQuotes", "[IF(QNT > 0, ']', '[')]", {"{IF(QNT > 0, ']', '[')}"}},
                    TextCase{"QuotedField", "[Form1.frDBDataSet2.\"QNT\"]", {"{Form1.frDBDataSet2.\"QNT\"}"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutText, RefusesAnOpenBracket)
{
    // An expression with no closing bracket throws instead of becoming a literal.
    EXPECT_THROW(LayoutReader::parseText("Total [QNT"), report::ReportError);
}

TEST(LayoutWriter, WritesWhatTheReaderReadsBack)
{
    // Round trip: read, write, read the written text and write again; the two written texts must
    // match. "&lt;" comes back as "<", the bracketed [DATE] stays in the text, "#80ffffff" keeps
    // its alpha of 80, and the picture reads back as the three bytes the test names.
    const auto first = LayoutReader::read(wrap(
        "<dictionary><variable name=\"V\">1 + 2</variable><alias name=\"Sales\" dataset=\"frDBDataSet2\"/></dictionary>"
        "<page name=\"P1\" orientation=\"landscape\"><band kind=\"pageFooter\" name=\"F\" height=\"7.5\">"
        "<text name=\"Memo1\" width=\"20\" height=\"5\" italic=\"1\" fill=\"#80ffffff\" frame=\"all\" wrap=\"1\" stretch=\"1\""
        " format=\"yyyy-MM-dd\">a &lt; b [DATE]</text><line width=\"5\"/><picture>AAEC</picture></band></page>"));
    ASSERT_EQ(first.outcome, LayoutReader::Outcome::Read);
    const std::string written = report::LayoutWriter::write(first.layout);
    const auto second = LayoutReader::read(written);
    ASSERT_EQ(second.outcome, LayoutReader::Outcome::Read) << second.fault << "\n" << written;
    EXPECT_EQ(report::LayoutWriter::write(second.layout), written);
    const auto& memo = second.layout.pages[0].bands[0].objects[0];
    EXPECT_EQ(memo.text, "a < b [DATE]");
    EXPECT_EQ(memo.style.fillColor, 0x80FFFFFFu);
    EXPECT_TRUE(memo.stretch);
    EXPECT_EQ(second.layout.pages[0].bands[0].objects[2].image, std::string("\0\1\2", 3));
}

// Numbers in the layout: every one the reader accepts is written as the shortest text that reads
// back as the same number, so a layout never turns into one the reader refuses.
struct NumberCase {
    const char* name;
    const char* page;   // attributes of the page
    const char* object; // attributes of a text object on it
    const char* written; // a piece of the written layout
};

class LayoutNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(LayoutNumbers, WriteBackExactly)
{
    // Reads a page and one text object from the given attributes and checks the written text
    // contains the expected piece. It then reads that back and compares every page and object
    // number exactly, not approximately.
    const NumberCase& c = GetParam();
    const auto first = LayoutReader::read(wrap(std::string("<page ") + c.page + "><band kind=\"title\"><text " + c.object
                                               + ">x</text></band></page>"));
    ASSERT_EQ(first.outcome, LayoutReader::Outcome::Read) << first.fault;
    const std::string written = report::LayoutWriter::write(first.layout);
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
    const auto second = LayoutReader::read(written);
    ASSERT_EQ(second.outcome, LayoutReader::Outcome::Read) << second.fault << "\n" << written;
    const auto& p1 = first.layout.pages[0];
    const auto& p2 = second.layout.pages[0];
    EXPECT_EQ(std::vector<double>({p2.paper.widthMm, p2.paper.heightMm, p2.leftMm, p2.topMm, p2.rightMm, p2.bottomMm}),
              std::vector<double>({p1.paper.widthMm, p1.paper.heightMm, p1.leftMm, p1.topMm, p1.rightMm, p1.bottomMm}));
    const auto& o1 = p1.bands[0].objects[0];
    const auto& o2 = p2.bands[0].objects[0];
    EXPECT_EQ(std::vector<double>({o2.rect.x, o2.rect.y, o2.rect.width, o2.rect.height, o2.style.fontSizePt}),
              std::vector<double>({o1.rect.x, o1.rect.y, o1.rect.width, o1.rect.height, o1.style.fontSizePt}));
    EXPECT_EQ(report::LayoutWriter::write(second.layout), written);
}

// 10 + 199.9999999999 stays just under the 210 mm width, so the right margin must be written with
// all its digits. 33.333333333333336 needs seventeen significant digits to read back as the same
// double. 1e-9 is written "1e-09", a leading "+" and surrounding spaces are accepted on reading,
// and whole numbers are written without a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutNumbers,
    testing::Values(
        NumberCase{"MarginsJustShortOfThePage", "width=\"210\" left=\"10\" right=\"199.9999999999\"", "",
                   "right=\"199.9999999999\""},
        NumberCase{"ManyDigits", "left=\"12.345678901234567\"", "left=\"0.1\" width=\"33.333333333333336\"",
                   "width=\"33.333333333333336\""},
        NumberCase{"Tiny", "", "top=\"1e-9\" size=\"7.25\"", "top=\"1e-09\""},
        NumberCase{"SignsAndSpaces", "width=\" 210 \"", "left=\"-2.5\" height=\"+4\"", "left=\"-2.5\""},
        NumberCase{"Whole", "width=\"2100\" height=\"2970\"", "width=\"100\"", "width=\"2100\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The C library's locale may put a comma in its numbers; the layout's numbers keep their '.'.
TEST(LayoutNumbers, ReadAndWriteWithAPointInACommaLocale)
{
    // The text setlocale returns may be overwritten by the next call, so the current locale's name
    // is copied first.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool set = false;
    // Tries common locales whose decimal separator is a comma and uses the first one installed.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            set = true;
            break;
        }
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const auto read = LayoutReader::read(wrap("<page width=\"210.5\"><band kind=\"title\" height=\"7.25\"/></page>"));
    // Writing happens before the locale is restored, so reading and writing both run under the
    // comma locale; it runs only if reading succeeded.
    const std::string written = read.outcome == LayoutReader::Outcome::Read ? report::LayoutWriter::write(read.layout) : "";
    // The locale is restored before any ASSERT can return early, so a failure does not leave later
    // tests in the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(read.outcome, LayoutReader::Outcome::Read) << read.fault;
    // "210.5" must read as 210.5, not stop at the point, and the written height must keep its '.'.
    EXPECT_EQ(read.layout.pages[0].paper.widthMm, 210.5);
    EXPECT_NE(written.find("height=\"7.25\""), std::string::npos) << written;
}
