/*
 * Checks the sample tables that SampleDatabase writes, reading them back through readRows. The
 * small set must contain the awkward data the program has to handle: a key found only in sales, a
 * key containing an apostrophe, a NULL, and runs of repeated keys. The large set must group keys
 * in blocks of twenty and decode without replacement characters.
 */
#include "DbfBytes.h"
#include "sample/SampleDatabase.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace std::string_literals;
using dbase::DbfValue;
using dbftest::readRows;

namespace {

// Collects the first column of each row as text; std::get throws if that column holds anything
// else.
std::vector<std::string> keys(const std::vector<std::vector<DbfValue>>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(std::get<std::string>(r[0]));
    return out;
}

TEST(DbfSample, HoldsTheCasesTheProgramMustHandle)
{
    testsupport::TempDrives drives;
    SampleDatabase::writeSmall(drives.dateDir());
    const auto purchases = readRows(drives.dateDir() + "/sb_tsjh.dbf");
    const auto sales = readRows(drives.dateDir() + "/sb_tssb.dbf");
    ASSERT_EQ(purchases.at(0).size(), 6u);
    ASSERT_EQ(sales.at(0).size(), 7u);

    const auto pk = keys(purchases), sk = keys(sales);
    const std::set<std::string> batches(sk.begin(), sk.end());
    EXPECT_EQ(batches.size(), 12u);
    // The sales-only key must be absent from purchases and present in sales.
    EXPECT_EQ(std::count(pk.begin(), pk.end(), SampleDatabase::salesOnlyKey()), 0);
    EXPECT_GT(std::count(sk.begin(), sk.end(), SampleDatabase::salesOnlyKey()), 0);
    EXPECT_GT(std::count(pk.begin(), pk.end(), SampleDatabase::quotedKey()), 0);
    EXPECT_NE(std::string(SampleDatabase::quotedKey()).find('\''), std::string::npos);
    EXPECT_TRUE(std::any_of(purchases.begin(), purchases.end(), [](const auto& r) { return dbase::isNull(r[5]); }));

    // Runs of equal keys, and a key that comes back after another one.
    std::vector<std::string> runs;
    // Collapses adjacent equal keys into one run each.
    for (const auto& k : sk)
        if (runs.empty() || runs.back() != k)
            runs.push_back(k);
    // Fewer runs than keys means some keys repeat next to each other. More runs than distinct keys
    // means some key comes back after a different one.
    EXPECT_LT(runs.size(), sk.size());
    EXPECT_GT(runs.size(), batches.size());
}

TEST(DbfSample, LargeTablesHoldAboutTwentyRowsPerKey)
{
    testsupport::TempDrives drives;
    SampleDatabase::writeLarge(drives.dateDir(), 45);
    for (const char* table : {"/sb_tsjh.dbf", "/sb_tssb.dbf"}) {
        const auto rows = readRows(drives.dateDir() + table);
        // With 45 rows and 20 per key, rows 0 to 19 share key 0, rows 20 to 39 key 1, and rows 40
        // to 44 key 2.
        ASSERT_EQ(rows.size(), 45u);
        EXPECT_EQ(rows[0][0], DbfValue("LD00000000"s));
        EXPECT_EQ(rows[19][0], DbfValue("LD00000000"s));
        EXPECT_EQ(rows[20][0], DbfValue("LD00000001"s));
        EXPECT_EQ(rows[44][0], DbfValue("LD00000002"s));
        for (const auto& r : rows) {
            for (const auto& v : r) {
                if (auto s = std::get_if<std::string>(&v)) {
                    // U+FFFD in a decoded text would show that bytes failed to decode.
                    EXPECT_EQ(s->find("\uFFFD"), std::string::npos);
                }
            }
        }
    }
}

} // namespace
