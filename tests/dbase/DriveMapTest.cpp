/*
 * Checks how DriveMap turns drive-letter paths into folders under a root directory. It matches
 * each component case-insensitively against what exists, keeps missing parts as written, follows
 * symbolic links and resolves "." and "..". Other tests check how DriveMap lists and finds .dbf
 * files by lower-case base name, and where its root defaults to. The fixture's TempDrives supplies
 * the root and a date folder on drive d.
 */
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DriveMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using dbase::DriveMap;

namespace {

class DriveMapTest : public ::testing::Test {
protected:
    testsupport::TempDrives drives;

    // Creates a one-byte file, enough for the listing tests, which look only at names and file
    // kinds.
    void touch(const std::string& path) { std::ofstream(path).put('x'); }
};

TEST_F(DriveMapTest, TheFolderIsFoundUnderTheDriveLetter)
{
    EXPECT_EQ(DriveMap::root(), drives.root());
    // The drive letter becomes a lower-case folder, a trailing separator is dropped, and "DATE"
    // matches the existing "date".
    EXPECT_EQ(DriveMap::resolve("D:\\date"), drives.root() + "/d/date");
    EXPECT_EQ(DriveMap::resolve("d:/date/"), drives.root() + "/d/date");
    EXPECT_EQ(DriveMap::resolve("D:\\DATE"), drives.root() + "/d/date");
}

TEST_F(DriveMapTest, ComponentsMatchWithoutLetterCase)
{
    fs::create_directories(drives.root() + "/E/Firm Data/Tables");
    EXPECT_EQ(DriveMap::resolve("e:\\firm data\\TABLES"), drives.root() + "/E/Firm Data/Tables");
    // "." is skipped, and "x\\.." cancels out before matching.
    EXPECT_EQ(DriveMap::resolve("E:\\.\\Firm Data\\x\\..\\Tables"), drives.root() + "/E/Firm Data/Tables");
}

TEST_F(DriveMapTest, ADriveCanBeASymbolicLink)
{
    const std::string elsewhere = drives.root() + "/elsewhere";
    fs::create_directories(elsewhere + "/Date");
    fs::create_symlink(elsewhere, drives.root() + "/f");
    // The drive folder f is a link, and "date" still matches the "Date" it points to.
    EXPECT_EQ(DriveMap::resolve("F:\\date"), drives.root() + "/f/Date");
}

TEST_F(DriveMapTest, AMissingComponentIsKeptAsWritten)
{
    EXPECT_EQ(DriveMap::resolve("D:\\nowhere\\Sub"), drives.root() + "/d/nowhere/Sub");
    // Unmatched names keep their own case; only the drive letter is lowered.
    EXPECT_EQ(DriveMap::resolve("Q:\\date"), drives.root() + "/q/date");
}

TEST_F(DriveMapTest, APathWithoutADriveIsRefused)
{
    for (const char* bad : {"date", "\\date", "/tmp/date", "", "1:\\date"})
        EXPECT_THROW(DriveMap::resolve(bad), dbase::DbaseError) << bad;
}

// Not a fixture test, since it changes the environment variable itself. It restores the old value
// at the end so later tests see the same root.
TEST(DriveMapRoot, DefaultsToTheUsersDataFolder)
{
    const char* old = std::getenv("QUILLMERE_DRIVES");
    const std::string saved = old ? old : "";
    ::unsetenv("QUILLMERE_DRIVES");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(DriveMap::root(), std::string(home) + "/.local/share/quillmere/drives");
    ::setenv("QUILLMERE_DRIVES", "", 1);
    EXPECT_EQ(DriveMap::root(), std::string(home) + "/.local/share/quillmere/drives");
    if (old)
        ::setenv("QUILLMERE_DRIVES", saved.c_str(), 1);
    else
        ::unsetenv("QUILLMERE_DRIVES");
}

TEST_F(DriveMapTest, TablesOfAFolderAreListedByLowerCaseName)
{
    const std::string dir = drives.dateDir();
    touch(dir + "/SB_TSJH.DBF");
    touch(dir + "/sb_tssb.dbf");
    touch(dir + "/Notes.Dbf");
    touch(dir + "/readme.txt");
    touch(dir + "/sb_tsjh.cpg");
    // Only files whose suffix is .dbf in any case count, and only if they have a base name. The
    // directory named folder.dbf, the .cpg file and the text file are skipped; the symbolic link
    // to a table counts.
    touch(dir + "/.dbf");
    fs::create_directories(dir + "/folder.dbf");
    fs::create_symlink(dir + "/sb_tssb.dbf", dir + "/linked.dbf");

    const auto tables = DriveMap::listTables(dir);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& t : tables)
        got.emplace_back(t.name, fs::path(t.path).filename().string());
    // The list is sorted by lower-case name, and each entry keeps the file's real spelling.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"linked", "linked.dbf"}, {"notes", "Notes.Dbf"}, {"sb_tsjh", "SB_TSJH.DBF"}, {"sb_tssb", "sb_tssb.dbf"}}));
    // findTable matches without letter case and returns an empty string when no table has the
    // name.
    EXPECT_EQ(DriveMap::findTable(dir, "SB_tsjh"), dir + "/SB_TSJH.DBF");
    EXPECT_EQ(DriveMap::findTable(dir, "missing"), "");
    EXPECT_TRUE(DriveMap::listTables(dir + "/nowhere").empty());
}

TEST_F(DriveMapTest, OfTwoFilesWithOneTableNameTheFirstByNameWins)
{
    const std::string dir = drives.dateDir();
    touch(dir + "/sb_tsjh.dbf");
    touch(dir + "/SB_TSJH.DBF");
    const auto tables = DriveMap::listTables(dir);
    ASSERT_EQ(tables.size(), 1u);
    // Byte order puts "SB_TSJH.DBF" before "sb_tsjh.dbf", since capital letters sort first, so the
    // capital file wins.
    EXPECT_EQ(tables[0].path, dir + "/SB_TSJH.DBF");
}

} // namespace
