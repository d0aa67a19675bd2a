#include "FakeFileAccess.h"
#include "ReportTestSupport.h"

#include "report/FileAccess.h"
#include "report/PreparedReport.h"
#include "report/ReportError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using report::CommandKind;
using report::DrawCommand;
using report::DrawStyle;
using report::PageContent;
using report::PreparedReport;

namespace {

// 150 pages (three blocks), two sizes, two styles, a picture, the page-count mark.
PreparedReport sample()
{
    PreparedReport r;
    DrawStyle bold;
    bold.fontFamily = "宋体";
    bold.bold = true;
    bold.frame = report::FrameAll;
    bold.fillColor = 0x80FF0000;
    const int plain = r.addStyle(DrawStyle{});
    const int strong = r.addStyle(bold);
    EXPECT_EQ(r.addStyle(DrawStyle{}), plain); // interned
    const int picture = r.addPicture(std::string("\x89PNG\0\1", 6));
    for (int p = 0; p < 150; ++p) {
        PageContent page;
        page.size = p % 2 ? report::PageSize{297, 210} : report::PageSize{210, 297};
        page.commands.push_back(DrawCommand{CommandKind::Text, {10, 10.25, 50, 5}, strong, -1, "Page " + std::to_string(p + 1) + " of \x01"});
        page.commands.push_back(DrawCommand{CommandKind::Line, {10, 20, 190, 0}, plain, -1, ""});
        page.commands.push_back(DrawCommand{CommandKind::Picture, {0, 0, 5, 5}, 0, picture, ""});
        page.commands.push_back(DrawCommand{CommandKind::Text, {-1, 30, 20, 5}, plain, -1, p == 120 ? "钢管 Needle" : "hay"});
        r.addPage(page);
    }
    r.finish();
    return r;
}

void expectSame(const PreparedReport& a, const PreparedReport& b)
{
    ASSERT_EQ(a.pageCount(), b.pageCount());
    EXPECT_EQ(a.styles(), b.styles());
    EXPECT_EQ(a.pictures(), b.pictures());
    for (int p = 0; p < a.pageCount(); ++p) {
        EXPECT_EQ(a.pageSize(p), b.pageSize(p));
        EXPECT_EQ(a.page(p).commands, b.page(p).commands) << "page " << p;
    }
}

TEST(PreparedReport, KeepsPagesAsDrawingCommands)
{
    const PreparedReport r = sample();
    ASSERT_EQ(r.pageCount(), 150);
    EXPECT_EQ(r.styles().size(), 2u);
    EXPECT_EQ(r.pageSize(1), (report::PageSize{297, 210}));
    const PageContent page = r.page(64); // the first page of the second block
    ASSERT_EQ(page.commands.size(), 4u);
    EXPECT_EQ(page.commands[0].rect, (report::RectMm{10, 10.25, 50, 5}));
    EXPECT_EQ(r.shownText(page.commands[0]), "Page 65 of 150");
    EXPECT_EQ(page.commands[2].picture, 0);
    EXPECT_THROW(r.page(150), std::out_of_range);
    EXPECT_THROW(r.pageSize(-1), std::out_of_range);
}

TEST(PreparedReport, FindsTextFromAPositionOn)
{
    const PreparedReport r = sample();
    const auto hit = r.find("needle", {}, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->at, (report::TextPosition{120, 3, 7}));
    EXPECT_EQ(hit->length, 6);
    EXPECT_EQ(hit->rect, (report::RectMm{-1, 30, 20, 5}));
    EXPECT_FALSE(r.find("needle", {}, true));
    // Searching starts at the position itself, so the next search starts one past the hit.
    EXPECT_EQ(r.find("Needle", hit->at, true)->at, hit->at);
    EXPECT_FALSE(r.find("Needle", {120, 3, 8}, true));
    // The page count is searched as it is shown.
    EXPECT_EQ(r.find("of 150", {3, 1, 0}, true)->at, (report::TextPosition{4, 0, 7}));
    EXPECT_EQ(r.find("钢管", {}, false)->at.page, 120);
    EXPECT_FALSE(r.find("", {}, false));
}

TEST(PreparedReport, SavesAndLoadsItsFile)
{
    const PreparedReport r = sample();
    const auto path = (std::filesystem::temp_directory_path() / "quillmere-report-test.frp").string();
    r.save(path);
    const PreparedReport back = PreparedReport::load(path);
    std::filesystem::remove(path);
    expectSame(r, back);
    EXPECT_EQ(back.shownText(back.page(0).commands[0]), "Page 1 of 150");
}

TEST(PreparedReport, SavesAnEmptyReport)
{
    PreparedReport r;
    r.finish();
    EXPECT_EQ(PreparedReport::fromBytes(r.toBytes(), "x").pageCount(), 0);
}

TEST(PreparedReport, SavesWholeOrNotAtAll)
{
    FakeFileAccess files;
    files.files["/r/old.frp"] = "before";
    files.writeFailures["/r/old.frp"] = "No space left on device";
    try {
        sample().save("/r/old.frp", files);
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save file \"/r/old.frp\". No space left on device");
    }
    EXPECT_EQ(files.files["/r/old.frp"], "before");
}

TEST(PreparedReport, ReplacesAFileOnlyOnceTheWholeIsWritten)
{
    // The real writer goes through a temporary file beside the target and leaves nothing else.
    const auto dir = std::filesystem::temp_directory_path() / "quillmere-report-save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = (dir / "r.frp").string();
    std::ofstream(path) << "old";
    sample().save(path);
    EXPECT_EQ(PreparedReport::load(path).pageCount(), 150);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    // Into a folder that does not exist: an error, and no file.
    EXPECT_THROW(sample().save((dir / "missing" / "r.frp").string()), report::ReportError);
    std::filesystem::remove_all(dir);
}

TEST(PreparedReport, SaysWhyAFileCannotBeOpened)
{
    FakeFileAccess files;
    files.readFailures["/r/locked.frp"] = "Permission denied";
    try {
        PreparedReport::load("/r/locked.frp", files);
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"/r/locked.frp\". Permission denied");
    }
}

struct DamageCase {
    const char* name;
    std::string (*damage)(std::string bytes);
    const char* message;
};

class PreparedReportDamaged : public testing::TestWithParam<DamageCase> {};

TEST_P(PreparedReportDamaged, IsRefusedWithAClearMessage)
{
    const std::string bytes = GetParam().damage(sample().toBytes());
    try {
        PreparedReport::fromBytes(bytes, "r.frp");
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Rewrites the trailing checksum so that damage inside gets past it.
std::string resealed(std::string bytes);

const char* const damaged = "\"r.frp\" is damaged and cannot be loaded";

INSTANTIATE_TEST_SUITE_P(
    Files, PreparedReportDamaged,
    testing::Values(
        DamageCase{"Empty", [](std::string) { return std::string(); }, "\"r.frp\" is not a prepared report file"},
        DamageCase{"Foreign", [](std::string) { return std::string("%PDF-1.4 and so on, long enough"); },
                   "\"r.frp\" is not a prepared report file"},
        DamageCase{"Newer",
                   [](std::string b) {
                       b[8] = 2;
                       return b;
                   },
                   "\"r.frp\" was saved by a newer version of the program"},
        DamageCase{"Truncated", [](std::string b) { return b.substr(0, b.size() / 2); }, damaged},
        DamageCase{"OneByteChanged",
                   [](std::string b) {
                       b[b.size() / 2] ^= 0x20;
                       return b;
                   },
                   damaged},
        DamageCase{"ByteAppended", [](std::string b) { return b + "x"; }, damaged},
        DamageCase{"StyleOutOfRangeBehindAGoodChecksum",
                   [](std::string b) {
                       // The style count (after magic and version) says one style: the pages point past it.
                       b[12] = 1;
                       return resealed(b);
                   },
                   damaged},
        DamageCase{"PackedBlockGarbledBehindAGoodChecksum",
                   [](std::string b) {
                       b[b.size() - 20] ^= 0x55;
                       return resealed(b);
                   },
                   damaged}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include <zlib.h>

namespace {

std::string resealed(std::string bytes)
{
    bytes.resize(bytes.size() - 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace
