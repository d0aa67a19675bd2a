#include "DbfBytes.h"
#include "Dbfread.h"
#include "FileIoFaults.h"
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"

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

    using Shown = std::vector<std::vector<std::string>>;

    // Every content a crash during the journal's writes could leave, each written to a file of
    // its own, read by our reader (records the header counts) and, where it is installed, by
    // python3-dbfread (records up to the end-of-file byte): both must show the same rows, and
    // allowed must hold them.
    template <class Allowed>
    void everyCrashImageReads(bool tornWrites, Allowed allowed)
    {
        const bool dbfread = dbftest::havePythonModule("dbfread");
        const auto images = dbftest::crashImages(before, fs.faults.journal, path, tornWrites);
        ASSERT_GT(images.size(), 1u);
        const std::string copy = drives.dateDir() + "/crash.dbf";
        int n = 0;
        for (const std::string& image : images) {
            SCOPED_TRACE("crash image " + std::to_string(n++));
            dbftest::writeFile(copy, image);
            Shown ours;
            ASSERT_NO_THROW(ours = dbftest::shown(readRows(copy)));
            EXPECT_TRUE(allowed(ours)) << ours.size() << " rows";
            if (!dbfread)
                continue;
            Shown theirs;
            std::string log;
            ASSERT_TRUE(dbftest::dbfreadRows(copy, theirs, log)) << log;
            EXPECT_EQ(theirs, ours);
        }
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

TEST_F(DbfFault, AFailedHeaderWriteLeavesTheTableAsItWas)
{
    appendFailsAtWrite(1, 2); // the record is written, the header's date half, its count not
    EXPECT_EQ(readRows(path), rowsBefore);
    EXPECT_EQ(readFile(path), before);
}

// Whatever step of an append fails, the file is put back as it was (its length, header and
// end-of-file byte) before the error is reported, so no other reader sees part of the record.
struct FailedAppendCase {
    const char* name;
    int failingWrite; // counted from the append's first write; -1: none fails
    std::size_t bytesWritten;
    bool failingSync;
    const char* message;
};

class DbfFailedAppend : public DbfFault, public ::testing::WithParamInterface<FailedAppendCase> {};

TEST_P(DbfFailedAppend, PutsTheFileBackBeforeReporting)
{
    const FailedAppendCase& c = GetParam();
    auto w = table->beginWrite();
    fs.faults.failWriteNumber = c.failingWrite < 0 ? -1 : fs.faults.writes + c.failingWrite;
    fs.faults.bytesBeforeFailure = c.bytesWritten;
    fs.faults.failSync = c.failingSync;
    std::string message;
    try {
        w->append({{0, "LD003"s}, {2, "角钢"s}, {5, 10.0}});
    } catch (const DbaseError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(w->recordCount(), 2u);
    w.reset();
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(readRows(path), rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DbfFailedAppend,
    ::testing::Values(FailedAppendCase{"recordCutShort", 0, 32, false, "No space left on device"},
                      FailedAppendCase{"recordNotWritten", 0, 0, false, "No space left on device"},
                      FailedAppendCase{"countNotRaised", 1, 3, false, "No space left on device"},
                      FailedAppendCase{"markNotCleared", 2, 0, false, "No space left on device"},
                      FailedAppendCase{"flushFails", -1, 0, true, "cannot flush the file to disk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbfFault, NoCrashDuringAnAppendShowsARowTheHeaderDoesNotCount)
{
    fs.faults.journal.clear();
    {
        auto w = table->beginWrite();
        w->append({{0, "LD003"s}, {2, "角钢"s}, {5, 10.0}});
        w->commit();
    }
    const Shown old = dbftest::shown(rowsBefore);
    const Shown appended = dbftest::shown(readRows(path));
    ASSERT_EQ(appended.size(), 3u);
    everyCrashImageReads(true, [&](const Shown& rows) { return rows == old || rows == appended; });
}

TEST_F(DbfFault, NoCrashDuringAnUpdateLeavesPartOfTheChange)
{
    fs.faults.journal.clear();
    {
        auto w = table->beginWrite();
        w->update(1, {{4, 9.25}, {5, 1234.5}}); // QNT and AMT together
        w->commit();
    }
    const Shown old = dbftest::shown(rowsBefore);
    const Shown changed = dbftest::shown(readRows(path));
    ASSERT_NE(changed, old);
    // A write is not cut inside itself here: what one write of one record cannot promise
    // (a page boundary crossed at the moment of a power cut) is beyond this file's reach.
    everyCrashImageReads(false, [&](const Shown& rows) { return rows == old || rows == changed; });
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
