/*
 * Writes broken .dbf files and checks that DbfTable::open refuses each with a DbaseError whose
 * message starts with the file path and names the fault. goodTable gives a valid table of two
 * fields and two records. spoil copies it, changes one header value through DbfBytes, and builds
 * its bytes. Each parametrized case supplies its bytes lazily together with a fragment of the
 * expected message. The last tests damage a file after it opened: one resized before snapshot(),
 * one with a short read injected through FaultyFileSystem, out-of-range record numbers, and a path
 * that does not exist.
 */
#include "DbfBytes.h"
#include "FileIoFaults.h"
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using dbase::DbaseError;
using dbase::DbfTable;
using dbftest::DbfBytes;

namespace {

// A good table to spoil: two fields, two records.
DbfBytes goodTable()
{
    // Record length is 1 + 3 + 4 = 8: each record holds the blank deletion flag, then K's three
    // letters and N's right-aligned number.
    DbfBytes b;
    b.fields = {{"K", 'C', 3}, {"N", 'N', 4}};
    b.records = {" abc  12", " def  34"};
    return b;
}

// label names the generated test. bytes is called only inside the test body, so each case builds
// its file afresh.
struct DamageCase {
    const char* label;
    std::function<std::string()> bytes;
    const char* message;
};

std::string spoil(std::function<void(DbfBytes&)> f)
{
    DbfBytes b = goodTable();
    f(b);
    return b.bytes();
}

class DbfDamage : public ::testing::TestWithParam<DamageCase> {
protected:
    testsupport::TempDrives drives;
};

TEST_P(DbfDamage, FailsToOpenNamingTheFileAndTheFault)
{
    const DamageCase& c = GetParam();
    const std::string path = drives.dateDir() + "/damaged.dbf";
    dbftest::writeFile(path, c.bytes());
    try {
        DbfTable::open(path);
        FAIL() << "a damaged table opened";
    } catch (const DbaseError& e) {
        const std::string what = e.what();
        // rfind(..., 0) returns 0 only when the message begins with the path followed by ": ".
        EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DbfDamage,
    ::testing::Values(
        DamageCase{"empty", [] { return std::string(); }, "too short to be a dBASE table (0 bytes)"},
        DamageCase{"cutInTheHeader", [] { return goodTable().bytes().substr(0, 50); }, "shorter than its header"},
        DamageCase{"cutInARecord", [] { return goodTable().bytes().substr(0, 32 + 64 + 1 + 8 + 3); },
                   "the file is shorter than its header says: 2 records of 8 bytes need 113 bytes, the file has 108"},
        DamageCase{"countPastTheEnd", [] { return spoil([](DbfBytes& b) { b.count = 3; }); }, "shorter than its header says"},
        DamageCase{"absurdCount", [] { return spoil([](DbfBytes& b) { b.count = 0xFFFFFFFFu; }); },
                   "4294967295 records of 8 bytes"},
        DamageCase{"recordLongerThanFields", [] { return spoil([](DbfBytes& b) { b.recordLength = 9; }); },
                   "the record length 9 does not match its fields (8 bytes)"},
        DamageCase{"fieldPastTheRecord", [] { return spoil([](DbfBytes& b) { b.recordLength = 6; }); },
                   "field 'N' runs past the end of the record (record length 6)"},
        DamageCase{"tinyRecordLength", [] { return spoil([](DbfBytes& b) { b.recordLength = 1; }); }, "record length 1 is too small"},
        DamageCase{"headerTooShort", [] { return spoil([](DbfBytes& b) { b.headerLength = 40; }); }, "header length 40 is too small"},
        DamageCase{"headerPastTheEnd", [] { return spoil([](DbfBytes& b) { b.headerLength = 60000; }); },
                   "is shorter than its header (60000 bytes)"},
        DamageCase{"unknownVersion", [] { return spoil([](DbfBytes& b) { b.version = 0x04; }); }, "version byte 0x04"},
        DamageCase{"textFile", [] { return std::string(200, 'x'); }, "version byte 0x78"},
        DamageCase{"noFields", [] { return spoil([](DbfBytes& b) { b.fields.clear(); b.records.clear(); b.headerLength = 65; b.recordLength = 2; b.tail = std::string(40, '\0'); }); },
                   "the table has no fields"},
        DamageCase{"fieldOfLengthZero", [] { return spoil([](DbfBytes& b) { b.fields[0].length = 0; b.recordLength = 8; }); },
                   "field 'K' has a length of 0"},
        DamageCase{"fieldWithoutName", [] { return spoil([](DbfBytes& b) { b.fields[1].name = ""; }); }, "field number 2 has no name"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DbfDamageLater, ATableCutAfterOpeningFailsTheScan)
{
    testsupport::TempDrives drives;
    const std::string path = drives.dateDir() + "/cut.dbf";
    dbftest::writeFile(path, goodTable().bytes());
    auto table = DbfTable::open(path);
    // The file is cut to 105 bytes after open() succeeded, losing part of record 2, so the size
    // must be checked again when snapshot() is taken.
    std::filesystem::resize_file(path, 32 + 64 + 1 + 8 + 2);
    try {
        table->snapshot();
        FAIL() << "a scan of a cut table started";
    } catch (const DbaseError& e) {
        EXPECT_NE(std::string(e.what()).find(path + ": the file is shorter than its header says"), std::string::npos) << e.what();
    }
}

TEST(DbfDamageLater, AShortReadInTheMiddleOfAScanFailsIt)
{
    testsupport::TempDrives drives;
    const std::string path = drives.dateDir() + "/short.dbf";
    dbftest::writeFile(path, goodTable().bytes());
    dbftest::FaultyFileSystem fs;
    auto table = DbfTable::open(path, fs);
    auto snap = table->snapshot();
    // Set after snapshot(), so only the read that record(1) triggers sees the file end at 109
    // bytes; the error names record 2 although record 1 is the one asked for.
    fs.faults.shortReadAfter = 32 + 64 + 1 + 8 + 4; // the file seems to end inside record 2
    try {
        snap->record(1);
        FAIL() << "a short read went unnoticed";
    } catch (const DbaseError& e) {
        EXPECT_NE(std::string(e.what()).find(path + ": the file ends inside record 2 of the 2 its header promises"), std::string::npos) << e.what();
    }
}

TEST(DbfDamageLater, ARecordNumberOutsideTheTableIsRefused)
{
    testsupport::TempDrives drives;
    const std::string path = drives.dateDir() + "/t.dbf";
    dbftest::writeFile(path, goodTable().bytes());
    auto snap = DbfTable::open(path)->snapshot();
    // Record numbers run from 1 to the count, so both 0 and 3 are out of range for two records.
    EXPECT_THROW(snap->record(0), DbaseError);
    EXPECT_THROW(snap->record(3), DbaseError);
}

TEST(DbfDamageLater, AMissingFileNamesIt)
{
    try {
        DbfTable::open("/nonexistent/sb_tsjh.dbf");
        FAIL();
    } catch (const DbaseError& e) {
        // The message joins the path, the action and the system's error text.
        EXPECT_STREQ(e.what(), "/nonexistent/sb_tsjh.dbf: cannot open the file: No such file or directory");
    }
}

} // namespace
