/*
 * Tests for a prepared report, which keeps finished pages as drawing commands with shared style
 * and picture tables. The sample builder feeds most tests, which read pages back, resolve the
 * page-count mark into shown text, search text, and round-trip through bytes and files. Saving
 * goes through a file access object: a fake one injects read and write failures, and the real one
 * is checked for atomic replacement, file modes and symbolic links. Oversize pages and damaged or
 * foreign files must be refused with fixed messages, both when built and when loaded.
 */
#include "FakeFileAccess.h"
#include "ReportTestSupport.h"

#include "report/core/FileAccess.h"
#include "report/core/PageCodec.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreparedReportFile.h"
#include "report/core/ReportError.h"
#include "report/core/ReportLimits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using report::CommandKind;
using report::DrawCommand;
using report::DrawStyle;
using report::PageContent;
using report::PreparedReport;

namespace {

// 150 pages (three blocks), two sizes, two styles, a picture, the page-count mark.
PreparedReport sample()
{
    // Called before each test body that needs it; finish() at the end is what makes the total page
    // count known to shownText and find.
    PreparedReport r;
    DrawStyle bold;
    bold.fontFamily = "宋体";
    bold.bold = true;
    bold.frame = report::FrameAll;
    bold.fillColor = 0x80FF0000;
    // Adding an equal style again returns the first index, so the table ends with exactly two
    // styles.
    const int plain = r.addStyle(DrawStyle{});
    const int strong = r.addStyle(bold);
    EXPECT_EQ(r.addStyle(DrawStyle{}), plain); // interned
    // The length argument keeps the embedded zero byte, which a plain C string would cut off.
    const int picture = r.addPicture(std::string("\x89PNG\0\1", 6));
    for (int p = 0; p < 150; ++p) {
        PageContent page;
        // Even indexes get 210 x 297 and odd ones 297 x 210, so page index 1 is the landscape size
        // checked later.
        page.size = p % 2 ? report::PageSize{297, 210} : report::PageSize{210, 297};
        // "\x01" is the page-count mark: shownText replaces it with the total, so page index 64
        // shows "Page 65 of 150".
        page.commands.push_back(DrawCommand{CommandKind::Text, {10, 10.25, 50, 5}, strong, -1, "Page " + std::to_string(p + 1) + " of \x01"});
        page.commands.push_back(DrawCommand{CommandKind::Line, {10, 20, 190, 0}, plain, -1, ""});
        page.commands.push_back(DrawCommand{CommandKind::Picture, {0, 0, 5, 5}, 0, picture, ""});
        // A negative x is accepted as is. Only page index 120 holds the needle; every other page
        // has "hay" there.
        page.commands.push_back(DrawCommand{CommandKind::Text, {-1, 30, 20, 5}, plain, -1, p == 120 ? "钢管 Needle" : "hay"});
        r.addPage(page);
    }
    r.finish();
    return r;
}

// Compares everything a round trip must keep: page count, style and picture tables, and each
// page's size and commands.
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
    // Blocks hold 64 pages, so 150 pages make two full blocks and one of 22.
    const PageContent page = r.page(64); // the first page of the second block
    ASSERT_EQ(page.commands.size(), 4u);
    EXPECT_EQ(page.commands[0].rect, (report::RectMm{10, 10.25, 50, 5}));
    EXPECT_EQ(r.shownText(page.commands[0]), "Page 65 of 150");
    EXPECT_EQ(page.commands[2].picture, 0);
    // Index 150 equals the page count, so it and -1 both fall outside.
    EXPECT_THROW(r.page(150), std::out_of_range);
    EXPECT_THROW(r.pageSize(-1), std::out_of_range);
}

TEST(PreparedReport, FindsTextFromAPositionOn)
{
    const PreparedReport r = sample();
    // The last argument is case sensitivity: "needle" matches "Needle" only when it is false.
    const auto hit = r.find("needle", {}, false);
    ASSERT_TRUE(hit);
    // Column 7 is a byte offset: the two Chinese characters take three UTF-8 bytes each, plus one
    // space, so "Needle" starts at byte 7 of command 3.
    EXPECT_EQ(hit->at, (report::TextPosition{120, 3, 7}));
    EXPECT_EQ(hit->length, 6);
    EXPECT_EQ(hit->rect, (report::RectMm{-1, 30, 20, 5}));
    EXPECT_FALSE(r.find("needle", {}, true));
    // Searching starts at the position itself, so the next search starts one past the hit.
    EXPECT_EQ(r.find("Needle", hit->at, true)->at, hit->at);
    // Starting one byte past the hit leaves no later "Needle" anywhere in the report.
    EXPECT_FALSE(r.find("Needle", {120, 3, 8}, true));
    // The page count is searched as it is shown.
    EXPECT_EQ(r.find("of 150", {3, 1, 0}, true)->at, (report::TextPosition{4, 0, 7}));
    EXPECT_EQ(r.find("钢管", {}, false)->at.page, 120);
    // An empty needle never matches.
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
    // The second argument is only the name used in error messages.
    EXPECT_EQ(PreparedReport::fromBytes(r.toBytes(), "x").pageCount(), 0);
}

TEST(PreparedReport, SavesWholeOrNotAtAll)
{
    // The fake keeps files in a map by path and fails reads or writes for the paths listed in its
    // failure maps.
    FakeFileAccess files;
    files.files["/r/old.frp"] = "before";
    files.writeFailures["/r/old.frp"] = "No space left on device";
    try {
        sample().save("/r/old.frp", files);
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot save file \"/r/old.frp\". No space left on device");
    }
    // The failed write left the old contents untouched.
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
    // Only r.frp remains, so no temporary file was left beside it.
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

TEST(PreparedReport, LoadsAFileOfTheFirstVersion)
{
    // The corpus file starts with the fuzzer's flag byte; the file itself follows.
    std::ifstream in(QUILLMERE_FRP_CORPUS "/three_pages.frp", std::ios::binary);
    // Dropping the flag byte leaves the file, whose byte 8 holds its version.
    const std::string file = std::string(std::istreambuf_iterator<char>(in), {}).substr(1);
    ASSERT_EQ(file[8], 1) << "a version-1 file";
    const PreparedReport old = PreparedReport::fromBytes(file, "old.frp");
    ASSERT_EQ(old.pageCount(), 3);
    EXPECT_FALSE(old.page(2).commands.empty());
    // Saved again, it is a file of the current version with the same pages.
    const std::string saved = old.toBytes();
    // Saving always writes the current version, which is above 1.
    EXPECT_GT(saved[8], 1);
    expectSame(old, PreparedReport::fromBytes(saved, "new.frp"));
}

// What a built page may hold is what a loaded page may hold: a page over a limit stops the build
// with a message, and the report keeps the pages before it.
struct OversizeCase {
    // Used as the test's name suffix.
    const char* name;
    // Builds the page that must be refused.
    PageContent (*page)();
    const char* message;
};

class PreparedReportOversize : public testing::TestWithParam<OversizeCase> {};

// Makes `count` text commands stacked 5 mm apart, each `bytes` copies of 'x', all using style 0.
PageContent pageOfTexts(int count, std::size_t bytes)
{
    PageContent page;
    for (int i = 0; i < count; ++i)
        page.commands.push_back(DrawCommand{CommandKind::Text, {0, i * 5.0, 100, 5}, 0, -1, std::string(bytes, 'x')});
    return page;
}

TEST_P(PreparedReportOversize, IsRefusedWhenBuilt)
{
    PreparedReport r;
    r.addStyle(DrawStyle{});
    // This first page is accepted, so the refused one is page 2, as every message says.
    r.addPage(pageOfTexts(1, 10));
    try {
        r.addPage(GetParam().page());
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    // After a refusal the report still takes pages; the refused page was not kept, so this becomes
    // page 2.
    r.addPage(pageOfTexts(2, 20));
    r.finish();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.page(1).commands, pageOfTexts(2, 20).commands);
    EXPECT_EQ(PreparedReport::fromBytes(r.toBytes(), "r.frp").pageCount(), 2);
}

TEST_P(PreparedReportOversize, IsRefusedWhenLoaded)
{
    // Written past the builder's checks, with a sound checksum.
    report::PreparedPages pages;
    // One style and one size, and page 0 points at size 0 through pageSize.
    pages.styles.push_back(DrawStyle{});
    pages.sizes.push_back(report::PageSize{});
    pages.pageSize.push_back(0);
    std::string raw;
    // Encoding directly skips the builder's checks, so only the loader's own limit checks can
    // refuse the page.
    report::PageCodec::encode(raw, GetParam().page());
    const std::string bytes = report::PreparedReportFile::write(pages, raw);
    try {
        PreparedReport::fromBytes(bytes, "big.frp");
        FAIL();
    } catch (const report::ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "\"big.frp\" is damaged and cannot be loaded");
    }
}

// With the limits the messages name, PageOverTheLimit makes 524288 / 65536 + 1 = 9 texts of 65536
// bytes, 589824 bytes in all, so each text is exactly at its limit and only the page limit trips.
INSTANTIATE_TEST_SUITE_P(
    Pages, PreparedReportOversize,
    testing::Values(
        OversizeCase{"TextOverTheLimit", [] { return pageOfTexts(1, report::limits::kMaxTextBytes + 1); },
                     "Page 2 cannot be prepared: a text on it is longer than 65536 bytes"},
        OversizeCase{"PageOverTheLimit",
                     [] { return pageOfTexts(report::limits::kMaxPageBytes / report::limits::kMaxTextBytes + 1, report::limits::kMaxTextBytes); },
                     "Page 2 cannot be prepared: it holds more than 524288 bytes of drawing"},
        OversizeCase{"ObjectBeyondTenMetres",
                     [] {
                         PageContent page = pageOfTexts(1, 1);
                         // Just past the 10000 mm bound.
                         page.commands[0].rect.y = 10000.01;
                         return page;
                     },
                     "Page 2 cannot be prepared: an object on it lies beyond 10000 mm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The real file system: a saved file keeps the mode of the one it replaces, a new one gets the
// umask's, and a symbolic link is saved through to its target.
class PreparedReportSavedFile : public testing::Test {
protected:
    // A fixed umask makes the expected modes of new files predictable; the old one is kept for
    // TearDown.
    void SetUp() override
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        oldMask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(oldMask);
        std::filesystem::remove_all(dir);
    }
    static mode_t modeOf(const std::filesystem::path& path)
    {
        // lstat reports the path itself without following a link; the mask drops the file type
        // bits and keeps permission and special bits.
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // ctest runs each test in a process of its own, side by side: each gets its own folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("quillmere-report-modes-" + std::to_string(::getpid()));
    // Restored in TearDown so later tests in the process see the umask they started with.
    mode_t oldMask = 0;
};

TEST_F(PreparedReportSavedFile, KeepsTheModeOfTheFileItReplaces)
{
    const auto path = dir / "private.frp";
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0600);
    // Replacing a 0600 file must keep 0600 rather than take the umask's mode.
    sample().save(path.string());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(PreparedReport::load(path.string()).pageCount(), 150);

    ::umask(077);
    // With umask 077 a new file comes out 0600, and with 022 it comes out 0644, as from a base of
    // 0666 less the mask.
    sample().save((dir / "new.frp").string());
    EXPECT_EQ(modeOf(dir / "new.frp"), 0600u);
    ::umask(022);
    sample().save((dir / "shared.frp").string());
    EXPECT_EQ(modeOf(dir / "shared.frp"), 0644u);
}

TEST_F(PreparedReportSavedFile, SavesThroughASymbolicLink)
{
    std::filesystem::create_directories(dir / "real");
    const auto target = dir / "real" / "r.frp";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    const auto link = dir / "link.frp";
    std::filesystem::create_symlink(target, link);
    // The link must stay a link to the same target, and the target keeps its 0640 mode and gets
    // the new contents.
    sample().save(link.string());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(PreparedReport::load(target.string()).pageCount(), 150);
    // Nothing is left beside either of them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), std::filesystem::directory_iterator()), 1);
}

struct DamageCase {
    const char* name;
    std::string (*damage)(std::string bytes);
    const char* message;
};

class PreparedReportDamaged : public testing::TestWithParam<DamageCase> {};

TEST_P(PreparedReportDamaged, IsRefusedWithAClearMessage)
{
    // Each case damages a fresh sample's bytes in its own way.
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

// Shared by every case that gets past the signature and version checks but fails the contents
// checks.
const char* const damaged = "\"r.frp\" is damaged and cannot be loaded";

INSTANTIATE_TEST_SUITE_P(
    Files, PreparedReportDamaged,
    testing::Values(
        DamageCase{"Empty", [](std::string) { return std::string(); }, "\"r.frp\" is not a prepared report file"},
        DamageCase{"Foreign", [](std::string) { return std::string("%PDF-1.4 and so on, long enough"); },
                   "\"r.frp\" is not a prepared report file"},
        DamageCase{"Newer",
                   [](std::string b) {
                       // A version above the current one is refused as newer, not as damaged.
                       b[8] = 3;
                       return b;
                   },
                   "\"r.frp\" was saved by a newer version of the program"},
        DamageCase{"Truncated", [](std::string b) { return b.substr(0, b.size() / 2); }, damaged},
        DamageCase{"OneByteChanged",
                   [](std::string b) {
                       // Flips one bit in the middle, which the trailing checksum catches.
                       b[b.size() / 2] ^= 0x20;
                       return b;
                   },
                   damaged},
        DamageCase{"ByteAppended", [](std::string b) { return b + "x"; }, damaged},
        DamageCase{"StyleOutOfRangeBehindAGoodChecksum",
                   [](std::string b) {
                       // The style count (after magic and version) says one style: the pages point past it.
                       b[12] = 1;
                       // Resealing lets the damage pass the checksum, so the loader's range check
                       // on style indexes must catch it.
                       return resealed(b);
                   },
                   damaged},
        DamageCase{"PackedBlockGarbledBehindAGoodChecksum",
                   [](std::string b) {
                       // Flips bits near the end inside the packed block and reseals, so unpacking
                       // must fail rather than the checksum.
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
    // Drops the old four-byte checksum and computes CRC-32 over everything before it.
    bytes.resize(bytes.size() - 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    // Appends the checksum low byte first: a CRC of 0x11223344 becomes the bytes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace
