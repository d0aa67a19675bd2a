/*
 * Checks writes through the engine: SQL update, insert and delete, values turned into logical,
 * date and numeric fields, statements refused as a whole, and bytes of untouched fields kept. It
 * also checks the record-level calls updateRecord, insertRecord and deleteRecord that a client
 * cursor uses. Results are read back either with records, which decodes the live records through
 * the codec, or byte for byte with bytesOf. The record-level calls are given the values the caller
 * read. A record changed or deleted since then is refused with Engine::kRowNotLocated and left
 * alone. Inside a transaction the writes wait for COMMIT, where the same check fails and rolls
 * back the transaction.
 */
#include "EngineFixture.h"

namespace {

using enginetest::EngineFixture;
using enginetest::Rows;
using dbase::DbfDate;
using dbase::DbfValue;
using dbase::Engine;

class EngineWrite : public EngineFixture {};

TEST_F(EngineWrite, UpdateThroughSqlChangesTheFile)
{
    run("update sb_tsjh set amt = 99.5, cmunit = '箱' where ldlp_no = 'K2'");
    const auto recs = records(purchasePath);
    ASSERT_EQ(recs.size(), 5u);
    // The third record is K2. Its blank date stays NULL, and only AMT and CMUNIT change.
    EXPECT_EQ(recs[2].second,
              (std::vector<DbfValue>{std::string("K2"), DbfValue{}, std::string("水泥"), std::string("箱"), 3.0, 99.5}));
    // The first record's amount is untouched.
    EXPECT_EQ(recs[0].second[5], DbfValue{300.75});
}

TEST_F(EngineWrite, InsertThroughSqlLeavesOtherFieldsBlank)
{
    run("insert into sb_tssb (ldlp_no, lj_date, usd_amt, cmname, cmunit, qnt) "
        "values ('K5', '2005-02-03', 7.25, '新品', '件', 2)");
    const auto recs = records(salesPath);
    ASSERT_EQ(recs.size(), 3u);
    // The new record gets recno 3, after the two existing ones.
    EXPECT_EQ(recs[2].first, 3u);
    EXPECT_EQ(recs[2].second, (std::vector<DbfValue>{std::string("K5"), DbfDate{2005, 2, 3}, 7.25, std::string("新品"),
                                                    std::string("件"), 2.0, std::string("")}));
    // SB_NO was not given, so it is stored blank and reads back as "", not NULL.
    EXPECT_EQ(run("select sb_no is null, sb_no = '' from sb_tssb where ldlp_no = 'K5'"), (Rows{{"0", "1"}}));
}

TEST_F(EngineWrite, DeleteThroughSqlMarksTheRecords)
{
    run("delete from sb_tsjh where ldlp_no = 'K1'");
    const auto recs = records(purchasePath);
    ASSERT_EQ(recs.size(), 3u);
    // The deleted K1 records drop out, so the first live record is recno 3 (K2).
    EXPECT_EQ(recs[0].first, 3u);
    EXPECT_EQ(run("select count(*) from sb_tsjh"), (Rows{{"3"}}));
}

TEST_F(EngineWrite, NullAndLogicalAndDateValues)
{
    using testsupport::field;
    const std::string path = drives.writeTable("kinds", {field("FLAG", 'L', 1), field("DAY", 'D', 8), field("N", 'N', 6, 1)},
                                               {{true, DbfDate{2001, 2, 3}, 1.0}});
    // 0 stores false, null blanks the date, and a text with blanks around 12.5 is stored as the
    // number 12.5.
    run("update kinds set flag = 0, day = null, n = '  12.5 '");
    EXPECT_EQ(records(path)[0].second, (std::vector<DbfValue>{false, DbfValue{}, 12.5}));
    // 'T' stores true and 2024-02-29 is a valid leap day. N is not set, so it keeps 12.5.
    run("update kinds set flag = 'T', day = '2024-02-29'");
    EXPECT_EQ(records(path)[0].second, (std::vector<DbfValue>{true, DbfDate{2024, 2, 29}, 12.5}));
}

struct RefusedCase {
    const char* sql;
    const char* message; // nullptr: any message
};

class EngineRefusedWrite : public EngineFixture, public ::testing::WithParamInterface<RefusedCase> {};

// Each refused statement must raise some error and leave the file byte for byte.
TEST_P(EngineRefusedWrite, LeavesTheFileByteForByte)
{
    const std::string before = bytesOf(purchasePath);
    const std::string message = errorOf([&] { run(GetParam().sql); });
    EXPECT_FALSE(message.empty()) << GetParam().sql;
    if (GetParam().message) {
        EXPECT_EQ(message, GetParam().message);
    }
    EXPECT_EQ(bytesOf(purchasePath), before) << GetParam().sql;
    // Nothing of the statement is left over for the next one.
    run("update sb_tsjh set qnt = qnt where 0");
    EXPECT_EQ(bytesOf(purchasePath), before) << GetParam().sql;
}

// The refusals are a unit too long for its field, an emoji name, an amount too large for
// NUMERIC(14,2), 30 February, text that is no date or no number, an 11-character key for a 10-wide
// field (alone or after a row that fits), and a change of rowid.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRefusedWrite,
    ::testing::Values(
        RefusedCase{"update sb_tsjh set cmunit = '单位太长了'", nullptr},
        RefusedCase{"update sb_tsjh set cmname = '😀' where ldlp_no = 'K1'", nullptr},
        RefusedCase{"update sb_tsjh set amt = 1e20", nullptr},
        RefusedCase{"update sb_tsjh set kpdate = '2003-02-30'", nullptr},
        RefusedCase{"update sb_tsjh set kpdate = 'yesterday'", "cannot store TEXT value in DATE column sb_tsjh.KPDATE"},
        RefusedCase{"update sb_tsjh set amt = 'abc'", "cannot store TEXT value in NUMERIC(14,2) column sb_tsjh.AMT"},
        RefusedCase{"insert into sb_tsjh (ldlp_no) values ('12345678901')", nullptr},
        RefusedCase{"insert into sb_tsjh (ldlp_no) values ('ok'), ('12345678901')", nullptr},
        // Only the last row is refused; the rows before it are not written either.
        RefusedCase{"update sb_tsjh set amt = case when ldlp_no = 'A''B' then 1e20 else 1 end", nullptr},
        RefusedCase{"update sb_tsjh set rowid = 99 where ldlp_no = 'K2'", nullptr}));

TEST_F(EngineWrite, UnchangedFieldsKeepTheirBytes)
{
    // A date that reads as NULL is not blanked by a change of another field.
    std::string bytes = bytesOf(purchasePath);
    auto table = dbase::DbfTable::open(purchasePath);
    // The DAY field of the first of the five records, which sit before the file's one trailing
    // byte.
    const std::size_t at = bytes.size() - 1 - 5 * table->recordLength() + table->fields()[1].offset;
    // Stores a date with month 13.
    bytes.replace(at, 8, "20031399");
    { std::ofstream(purchasePath, std::ios::binary | std::ios::trunc) << bytes; }
    run("update sb_tsjh set amt = 1 where ldlp_no = 'K1' and cmname = '钢管'");
    const std::string after = bytesOf(purchasePath);
    // Only AMT changes. The date field keeps its original bytes instead of being re-encoded from
    // the NULL it decodes to.
    EXPECT_EQ(after.substr(at, 8), "20031399");
    EXPECT_EQ(records(purchasePath)[0].second[5], DbfValue{1.0});
}

// Record-level writes of a client-side cursor.
class EngineRecordWrite : public EngineFixture {
protected:
    // The purchase row with the given recno as the caller read it.
    Engine::Values readRow(std::uint32_t recno)
    {
        // Decodes the record straight from the file through a snapshot, pairing each field's name
        // with its value. This is the form of read values that updateRecord and deleteRecord are
        // given.
        auto table = dbase::DbfTable::open(purchasePath);
        auto snap = table->snapshot();
        Engine::Values values;
        for (std::size_t f = 0; f < table->fields().size(); ++f)
            values.emplace_back(table->fields()[f].name, table->decode(f, snap->record(recno)));
        return values;
    }
};

TEST_F(EngineRecordWrite, UpdateWritesTheRecordThatWasRead)
{
    const auto read = readRow(2);
    // Field names match regardless of case, so both cmunit and AMT apply. An empty DbfValue stores
    // NULL.
    engine->updateRecord("sb_tsjh", 2, read, {{"cmunit", std::string("盒")}, {"AMT", DbfValue{}}});
    const auto recs = records(purchasePath);
    EXPECT_EQ(recs[1].second[3], DbfValue{std::string("盒")});
    EXPECT_EQ(recs[1].second[5], DbfValue{});
    EXPECT_EQ(recs[0].second[3], DbfValue{std::string("吨")}); // the other K1 record is untouched
}

TEST_F(EngineRecordWrite, InsertGivesTheNewRecordNumber)
{
    // SB_TSSB in upper case still finds the table. The new record follows the two existing ones,
    // so it is recno 3.
    const auto recno = engine->insertRecord("SB_TSSB", {{"LDLP_NO", std::string("K7")}, {"QNT", 4.0}});
    EXPECT_EQ(recno, 3u);
    const auto recs = records(salesPath);
    ASSERT_EQ(recs.size(), 3u);
    // Fields not given are blank: the date and amount read NULL, and the character fields read "".
    EXPECT_EQ(recs[2].second, (std::vector<DbfValue>{std::string("K7"), DbfValue{}, DbfValue{}, std::string(""),
                                                    std::string(""), 4.0, std::string("")}));
}

TEST_F(EngineRecordWrite, DeleteRemovesTheRecord)
{
    // Record 3 is K2. With it gone, the K-prefixed keys left are K1, K1 and k1, since LIKE ignores
    // case.
    engine->deleteRecord("sb_tsjh", 3, readRow(3));
    EXPECT_EQ(run("select ldlp_no from sb_tsjh where ldlp_no like 'K%'"), (Rows{{"K1"}, {"K1"}, {"k1"}}));
}

TEST_F(EngineRecordWrite, RecordChangedByAnotherWriterIsNotOverwritten)
{
    // read is taken before another writer raises record 1's amount from 300.75 to 301. After that,
    // both the update and the delete see that the record no longer matches read, and refuse
    // without writing.
    const auto read = readRow(1);
    {
        auto table = dbase::DbfTable::open(purchasePath);
        auto w = table->beginWrite();
        w->update(1, {{5, DbfValue{301.0}}});
        w->commit();
    }
    const std::string before = bytesOf(purchasePath);
    EXPECT_EQ(errorOf([&] { engine->updateRecord("sb_tsjh", 1, read, {{"CMUNIT", std::string("x")}}); }),
              Engine::kRowNotLocated);
    EXPECT_EQ(errorOf([&] { engine->deleteRecord("sb_tsjh", 1, read); }), Engine::kRowNotLocated);
    EXPECT_EQ(bytesOf(purchasePath), before);
}

TEST_F(EngineRecordWrite, RecordDeletedMeanwhileCannotBeLocated)
{
    const auto read = readRow(4);
    // Once record 4 is deleted, further writes to it fail. So does recno 99, which is past the
    // five records.
    engine->deleteRecord("sb_tsjh", 4, read);
    EXPECT_EQ(errorOf([&] { engine->updateRecord("sb_tsjh", 4, read, {{"AMT", 1.0}}); }), Engine::kRowNotLocated);
    EXPECT_EQ(errorOf([&] { engine->deleteRecord("sb_tsjh", 4, read); }), Engine::kRowNotLocated);
    EXPECT_EQ(errorOf([&] { engine->updateRecord("sb_tsjh", 99, read, {{"AMT", 1.0}}); }), Engine::kRowNotLocated);
}

TEST_F(EngineRecordWrite, RefusedValueWritesNothing)
{
    const std::string before = bytesOf(purchasePath);
    // A unit too long for its field and an amount of 1e30 are refused with some message. An
    // unknown column or table gives SQLite-style text.
    EXPECT_NE(errorOf([&] { engine->updateRecord("sb_tsjh", 1, readRow(1), {{"CMUNIT", std::string("太长的单位名")}}); }), "");
    EXPECT_NE(errorOf([&] { engine->insertRecord("sb_tsjh", {{"AMT", 1e30}}); }), "");
    EXPECT_EQ(errorOf([&] { engine->insertRecord("sb_tsjh", {{"NOPE", 1.0}}); }), "no such column: NOPE");
    EXPECT_EQ(errorOf([&] { engine->insertRecord("gone", {}); }), "no such table: gone");
    EXPECT_EQ(bytesOf(purchasePath), before);
}

} // namespace

namespace {

TEST_F(EngineWrite, RecordChangedBeforeTheWriteFailsTheStatement)
{
    // Inside a transaction the writes wait for COMMIT; another writer changes a record first.
    run("begin");
    // Held inside the transaction until COMMIT.
    run("update sb_tsjh set cmunit = '桶' where ldlp_no = 'K2'");
    {
        auto table = dbase::DbfTable::open(purchasePath);
        auto w = table->beginWrite();
        // Another writer sets record 3 (K2) to an amount of 7 meanwhile.
        w->update(3, {{5, DbfValue{7.0}}});
        w->commit();
    }
    const std::string before = bytesOf(purchasePath);
    // At commit, record 3 no longer matches what the update read, so the commit fails.
    EXPECT_EQ(errorOf([&] { run("commit"); }), Engine::kRowNotLocated);
    EXPECT_EQ(bytesOf(purchasePath), before); // and the transaction is rolled back
    // CMUNIT keeps its original value, while AMT shows the other writer's 7.
    EXPECT_EQ(run("select cmunit, amt from sb_tsjh where ldlp_no = 'K2'"), (Rows{{"袋", "7"}}));
}

TEST_F(EngineWrite, TransactionWritesAtCommitAndRollbackDropsEverything)
{
    const std::string before = bytesOf(salesPath);
    // A delete and an insert rolled back leave the sales file unchanged.
    run("begin; delete from sb_tssb; insert into sb_tssb (ldlp_no) values ('N1'); rollback");
    EXPECT_EQ(bytesOf(salesPath), before);
    run("begin; update sb_tssb set sb_no = 'S9' where ldlp_no = 'K3'; commit");
    // Record 2 is K3, and field 6 is SB_NO.
    EXPECT_EQ(records(salesPath)[1].second[6], DbfValue{std::string("S9")});
}

} // namespace

namespace {

// A statement read to its end no longer holds its table: a write goes through at once.
TEST_F(EngineRecordWrite, StatementReadToItsEndLetsWritesThrough)
{
    for (const char* sql : {"select * from sb_tsjh", "select * from sb_tsjh where ldlp_no = 'K1'"}) {
        auto st = engine->prepare(sql);
        while (st->step()) {
        }
        // Each statement is stepped to its end before the write. The first SQL text is 21
        // characters long and writes "b". The second is longer than 25 and writes "a". readRow is
        // taken afresh each time, so the second write matches the record as the first one left it.
        engine->updateRecord("sb_tsjh", 2, readRow(2), {{"CMUNIT", std::string(std::string(sql).size() > 25 ? "a" : "b")}});
    }
    // The last value stored shows that both writes went through.
    EXPECT_EQ(records(purchasePath)[1].second[3], DbfValue{std::string("a")});
}

} // namespace
