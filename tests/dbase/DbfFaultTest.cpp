#include "DbfBytes.h"
#include "FileIoFaults.h"
#include "tests/support/TempDrives.h"

#include "dbase/DbaseError.h"
#include "dbase/DbfTable.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using dbase::DbaseError;
using dbase::DbfTable;
using dbase::DbfValue;
using dbftest::readFile;
using dbftest::readRows;
using testsupport::TempDrives;

namespace {

// A purchase table of two rows, opened through a file system that fails on demand.
class DbfFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = drives.writePurchase({{"LD001", dbase::DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75},
                                     {"LD002", dbase::DbfValue{}, "螺纹钢", "根", 2.0, DbfValue{}}});
        before = readFile(path);
        rowsBefore = readRows(path);
        table = DbfTable::open(path, fs);
    }

    void appendFailsAtWrite(int writeNumber, std::size_t bytesWritten)
    {
        auto w = table->beginWrite();
        fs.faults.failWriteNumber = fs.faults.writes + writeNumber;
        fs.faults.bytesBeforeFailure = bytesWritten;
        EXPECT_THROW(w->append({{0, "LD003"s}, {2, "角钢"s}, {5, 10.0}}), DbaseError);
    }

    TempDrives drives;
    dbftest::FaultyFileSystem fs;
    std::string path;
    std::string before;
    std::vector<std::vector<DbfValue>> rowsBefore;
    std::unique_ptr<DbfTable> table;
};

TEST_F(DbfFault, AFailedRecordWriteLeavesTheTableAsItWas)
{
    appendFailsAtWrite(0, 17); // the record is half written
    EXPECT_EQ(readRows(path), rowsBefore);
    const std::string after = readFile(path);
    EXPECT_EQ(after.substr(0, before.size() - 1), before.substr(0, before.size() - 1)); // header and records intact
}

TEST_F(DbfFault, AFailedHeaderWriteLeavesAnUnusedTail)
{
    appendFailsAtWrite(1, 2); // the record is written, the header's date half, its count not
    EXPECT_EQ(readRows(path), rowsBefore);
    EXPECT_EQ(readFile(path).substr(4, before.size() - 5), before.substr(4, before.size() - 5));
}

TEST_F(DbfFault, TheNextAppendAfterAFailureTakesTheTailsPlace)
{
    appendFailsAtWrite(0, 30);
    fs.faults.failWriteNumber = -1;
    auto w = table->beginWrite();
    EXPECT_EQ(w->append({{0, "LD004"s}}), 3u);
    w->commit();
    w.reset();
    auto rows = readRows(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], rowsBefore[0]);
    EXPECT_EQ(rows[1], rowsBefore[1]);
    EXPECT_EQ(rows[2][0], DbfValue("LD004"s));
    EXPECT_EQ(rows[2][2], DbfValue(""s));
}

TEST_F(DbfFault, AFailedFlushIsReported)
{
    auto w = table->beginWrite();
    w->update(1, {{3, "千克"s}});
    fs.faults.failSync = true;
    try {
        w->commit();
        FAIL() << "a failed flush reported success";
    } catch (const DbaseError& e) {
        EXPECT_NE(std::string(e.what()).find(path + ": cannot flush"), std::string::npos) << e.what();
    }
}

TEST_F(DbfFault, AShortHeaderReadFailsToOpen)
{
    fs.faults.shortReadAfter = 100; // inside the field descriptors
    try {
        DbfTable::open(path, fs);
        FAIL();
    } catch (const DbaseError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": the header cannot be read to its end");
    }
}

} // namespace
