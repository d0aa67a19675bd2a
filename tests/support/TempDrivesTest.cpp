/*
 * Checks that TempDrives sets and then restores QUILLMERE_DRIVES and that DriveMap resolves
 * D:\date into its folder. It also checks that written tables reopen with the expected field and
 * record counts, and that the directory is gone afterwards.
 */
#include "TempDrives.h"

#include "dbase/codec/DbfTable.h"
#include "dbase/codec/DriveMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(TempDrives, PointsTheDriveMapAtAFreshFolderAndPutsEverythingBack)
{
    ::setenv("QUILLMERE_DRIVES", "/before", 1);
    // Declared outside the inner scope so the folder's removal can be checked after the destructor
    // runs.
    std::string root;
    {
        testsupport::TempDrives drives;
        root = drives.root();
        EXPECT_EQ(std::getenv("QUILLMERE_DRIVES"), root);
        EXPECT_EQ(dbase::DriveMap::resolve("D:\\date"), drives.dateDir());
        EXPECT_TRUE(std::filesystem::is_directory(drives.dateDir()));

        drives.writePurchase({{"LD001", dbase::DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75}});
        // An empty row list still writes a table, with all seven sales fields and no records.
        drives.writeSales({});
        // A dotted name keeps its letter case and gets no extra ".dbf".
        const std::string custom = drives.writeTable("EXTRA.DBF", {testsupport::field("K", 'C', 4)}, {{"k"}});
        EXPECT_EQ(custom, drives.dateDir() + "/EXTRA.DBF");

        auto purchase = dbase::DbfTable::open(drives.dateDir() + "/sb_tsjh.dbf");
        ASSERT_EQ(purchase->fields().size(), 6u);
        EXPECT_EQ(purchase->fields()[5].name, "AMT");
        EXPECT_EQ(purchase->snapshot()->recordCount(), 1u);
        auto sales = dbase::DbfTable::open(drives.dateDir() + "/sb_tssb.dbf");
        EXPECT_EQ(sales->fields().size(), 7u);
        EXPECT_EQ(sales->snapshot()->recordCount(), 0u);
    }
    // Once the scope ends, the value set before the test is back and the folder no longer exists.
    EXPECT_STREQ(std::getenv("QUILLMERE_DRIVES"), "/before");
    EXPECT_FALSE(std::filesystem::exists(root));
    ::unsetenv("QUILLMERE_DRIVES");
    { testsupport::TempDrives drives; }
    // With the variable unset beforehand, the destructor unsets it again rather than leaving it
    // set.
    EXPECT_EQ(std::getenv("QUILLMERE_DRIVES"), nullptr);
}

TEST(TempDrives, RefusesARowLongerThanTheTable)
{
    testsupport::TempDrives drives;
    // Two values for a one-field table must throw; any exception type passes.
    EXPECT_ANY_THROW(drives.writeTable("t", {testsupport::field("K", 'C', 4)}, {{"a", "b"}}));
}

} // namespace
