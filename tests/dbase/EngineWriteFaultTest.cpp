/*
 * Makes a chosen write or flush fail, then checks that the failure is reported and that the
 * purchase table is left as it was. A FaultyFileSystem counts writes and flushes. Each case turns
 * its failure number, counted from the start of the case, into an absolute count, then runs its
 * statement or record call on an Engine built over that file system. Afterwards the file's bytes,
 * the rows through the faulty engine and, when the Python dbfread module is present, the rows
 * dbfread shows must all match what was taken before. The last test makes every flush fail, so
 * restoring the table fails too and the message must say so.
 */
#include "Dbfread.h"
#include "EngineFixture.h"
#include "FileIoFaults.h"

#include <functional>

namespace {

using enginetest::EngineFixture;
using enginetest::Rows;
using dbase::Engine;

// A statement or record write whose write or flush fails at some point is reported, and leaves
// the table as it was: byte for byte, and as another reader (python3-dbfread) shows it.
struct WriteFailureCase {
    const char* name;
    // Runs the write against the engine that uses the faulty file system.
    std::function<void(Engine&)> write;
    int failingWrite; // counted from the statement's first write; -1: none
    int failingSync;  // counted from its first flush; -1: none
    const char* message;
};

// Prepares the text and steps it until step returns false, so the whole statement runs and its
// rows are dropped.
void sql(Engine& e, const char* text)
{
    auto st = e.prepare(text);
    while (st->step()) {
    }
}

// Changes both QNT and AMT in all five purchase records.
const char* const kUpdateAll = "update sb_tsjh set qnt = qnt + 1, amt = (qnt + 1) * 2";
// Deletes the four records whose key is not K2.
const char* const kDeleteFour = "delete from sb_tsjh where ldlp_no <> 'K2'";
// Appends two records, giving three of their six fields.
const char* const kInsertTwo = "insert into sb_tsjh (ldlp_no, cmname, amt) values ('N1', '新', 1), ('N2', '旧', 2)";
const char* const kNoSpace = "No space left on device";
const char* const kNoFlush = "cannot flush the file to disk";

class EngineFaultyWrites : public EngineFixture {
protected:
    // The faulty engine in each test is built over this file system, and the faults it carries are
    // set per test.
    dbftest::FaultyFileSystem fs;
};

class EngineWriteFault : public EngineFaultyWrites, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(EngineWriteFault, LeavesTheTableAsItWas)
{
    const WriteFailureCase& c = GetParam();
    const std::string before = bytesOf(purchasePath);
    const Rows rowsBefore = run("select * from sb_tsjh");
    // The dbfread checks run only where that module is installed. Otherwise the byte and row
    // checks stand alone.
    const bool dbfread = dbftest::havePythonModule("dbfread");
    std::vector<std::vector<std::string>> shownBefore;
    std::string log;
    if (dbfread) {
        ASSERT_TRUE(dbftest::dbfreadRows(purchasePath, shownBefore, log)) << log;
    }
    Engine faulty(enginetest::kConnection, fs);
    // The counts already made are added, so a relative number becomes an absolute one. With 10
    // writes made so far, failingWrite 2 gives failWriteNumber 12, the third write from here on.
    fs.faults.failWriteNumber = c.failingWrite < 0 ? -1 : fs.faults.writes + c.failingWrite;
    fs.faults.failSyncNumber = c.failingSync < 0 ? -1 : fs.faults.syncs + c.failingSync;

    const std::string message = errorOf([&] { c.write(faulty); });
    // The message must contain the case's error text, and must not say that putting the table back
    // failed.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(message.find("could not be put back"), std::string::npos) << message;

    // The bytes must be the same, and so must the rows read through the faulty engine itself.
    EXPECT_EQ(bytesOf(purchasePath), before);
    EXPECT_EQ(run(faulty, "select * from sb_tsjh"), rowsBefore);
    if (dbfread) {
        std::vector<std::vector<std::string>> shownAfter;
        ASSERT_TRUE(dbftest::dbfreadRows(purchasePath, shownAfter, log)) << log;
        EXPECT_EQ(shownAfter, shownBefore);
    }
}

// updateThenInsert runs both statements inside one transaction, so their writes come at commit,
// and write 3 is counted from the first of them. The record cases drive updateRecord, deleteRecord
// and insertRecord directly, without SQL.
INSTANTIATE_TEST_SUITE_P(
    Points, EngineWriteFault,
    ::testing::Values(
        WriteFailureCase{"updateFirstRecord", [](Engine& e) { sql(e, kUpdateAll); }, 0, -1, kNoSpace},
        WriteFailureCase{"updateThirdRecord", [](Engine& e) { sql(e, kUpdateAll); }, 2, -1, kNoSpace},
        WriteFailureCase{"updateLastRecord", [](Engine& e) { sql(e, kUpdateAll); }, 4, -1, kNoSpace},
        WriteFailureCase{"updateFlush", [](Engine& e) { sql(e, kUpdateAll); }, -1, 0, kNoFlush},
        WriteFailureCase{"deleteSecondMark", [](Engine& e) { sql(e, kDeleteFour); }, 1, -1, kNoSpace},
        WriteFailureCase{"deleteLastMark", [](Engine& e) { sql(e, kDeleteFour); }, 3, -1, kNoSpace},
        WriteFailureCase{"deleteFlush", [](Engine& e) { sql(e, kDeleteFour); }, -1, 0, kNoFlush},
        WriteFailureCase{"insertRecords", [](Engine& e) { sql(e, kInsertTwo); }, 0, -1, kNoSpace},
        WriteFailureCase{"insertCount", [](Engine& e) { sql(e, kInsertTwo); }, 1, -1, kNoSpace},
        WriteFailureCase{"insertMarks", [](Engine& e) { sql(e, kInsertTwo); }, 2, -1, kNoSpace},
        WriteFailureCase{"insertFirstFlush", [](Engine& e) { sql(e, kInsertTwo); }, -1, 0, kNoFlush},
        WriteFailureCase{"insertFinalFlush", [](Engine& e) { sql(e, kInsertTwo); }, -1, 3, kNoFlush},
        WriteFailureCase{"updateThenInsert",
                         [](Engine& e) {
                             sql(e, "begin");
                             sql(e, "update sb_tsjh set amt = 2 where ldlp_no = 'K1'");
                             sql(e, kInsertTwo);
                             sql(e, "commit");
                         },
                         3, -1, kNoSpace},
        WriteFailureCase{"recordUpdateFlush",
                         [](Engine& e) { e.updateRecord("sb_tsjh", 3, {{"LDLP_NO", std::string("K2")}}, {{"AMT", 7.5}}); },
                         -1, 0, kNoFlush},
        WriteFailureCase{"recordDeleteFlush", [](Engine& e) { e.deleteRecord("sb_tsjh", 3, {}); }, -1, 0, kNoFlush},
        WriteFailureCase{"recordInsertRecord",
                         [](Engine& e) { e.insertRecord("sb_tsjh", {{"LDLP_NO", std::string("N1")}}); }, 0, -1, kNoSpace},
        WriteFailureCase{"recordInsertFinalFlush",
                         [](Engine& e) { e.insertRecord("sb_tsjh", {{"LDLP_NO", std::string("N1")}}); }, -1, 3, kNoFlush}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFaultyWrites, SaysSoWhenPuttingBackFailsToo)
{
    Engine faulty(enginetest::kConnection, fs);
    fs.faults.failSync = true; // the statement's flush, and the flush of what is put back
    const std::string message = errorOf([&] { sql(faulty, kUpdateAll); });
    EXPECT_NE(message.find(kNoFlush), std::string::npos) << message;
    // One message reports both the flush failure and the failed restore.
    EXPECT_NE(message.find("could not be put back"), std::string::npos) << message;
}

} // namespace
