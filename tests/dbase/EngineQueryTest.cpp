/*
 * Runs SQL through dbase::Engine against the purchase table sb_tsjh and the sales table sb_tssb,
 * and compares each result, rendered as text by run, with the expected rows. The tests cover exact
 * key comparison, aggregates, column metadata from both the engine and SQLite's own API, value
 * types, deleted records, fresh reads after a file changes, joins, SQLite error text, and damaged
 * files. PlainReadGivesWhatSqliteGives steps two statements in lock step, one read by the engine
 * itself and one by SQLite with LIMIT -1, and requires the same values. EngineClauses lists
 * one-table statements whose answer must be SQLite's.
 */
#include "EngineFixture.h"

#include <filesystem>

namespace {

using enginetest::EngineFixture;
using enginetest::Rows;
using Kind = dbase::Engine::ColumnKind;

// Adds nothing to the fixture; it only groups these tests under their own suite name.
class EngineQuery : public EngineFixture {};

TEST_F(EngineQuery, WholePurchaseTable)
{
    // Dates come back as YYYY-MM-DD text, and a blank date or amount reads as NULL. Numbers print
    // through %g, so 10.0 shows as "10" and 1000.0 as "1000".
    EXPECT_EQ(run("select * from sb_tsjh"), (Rows{
                                                {"K1", "2003-05-07", "钢管", "吨", "1.5", "300.75"},
                                                {"K1", "2003-05-08", "螺丝", "个", "10", "20.25"},
                                                {"K2", "NULL", "水泥", "袋", "3", "NULL"},
                                                {"k1", "2004-01-02", "lower", "x", "1", "1000"},
                                                {"A'B", "2004-01-03", "quote", "y", "2", "5.5"},
                                            }));
}

TEST_F(EngineQuery, OneBatchComparesExactlyWithoutPadBlanks)
{
    // Only the two records whose key is exactly K1 match. The lower-case k1 record does not.
    EXPECT_EQ(run("select * from sb_tsjh where ldlp_no='K1'"),
              (Rows{{"K1", "2003-05-07", "钢管", "吨", "1.5", "300.75"}, {"K1", "2003-05-08", "螺丝", "个", "10", "20.25"}}));
    // In SQL the doubled quote is one quote, so this matches the key A'B.
    EXPECT_EQ(run("select cmname from sb_tsjh where ldlp_no='A''B'"), (Rows{{"quote"}}));
    EXPECT_EQ(run("select cmname from sb_tsjh where ldlp_no='k1'"), (Rows{{"lower"}}));
    // The stored key is compared without its pad blanks, so a literal with a trailing blank
    // matches nothing.
    EXPECT_TRUE(run("select * from sb_tsjh where ldlp_no='K1 '").empty());
    EXPECT_TRUE(run("select * from sb_tsjh where ldlp_no='nothing'").empty());
    // Not the exact comparison: SQLite's rules still hold.
    EXPECT_EQ(run("select count(*) from sb_tsjh where ldlp_no='k1' collate nocase"), (Rows{{"3"}}));
    // SQLite's LIKE ignores ASCII case, so K1, K1, K2 and k1 all start with k, giving 4. A'B does
    // not.
    EXPECT_EQ(run("select count(*) from sb_tsjh where ldlp_no like 'k%'"), (Rows{{"4"}}));
}

TEST_F(EngineQuery, BatchTotal)
{
    // The alias names the only column. A computed column has kind Other and no source table.
    auto st = engine->prepare("select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'");
    ASSERT_EQ(st->columns().size(), 1u);
    EXPECT_EQ(st->columns()[0].name, "Thj");
    EXPECT_EQ(st->columns()[0].kind, Kind::Other);
    EXPECT_TRUE(st->columns()[0].table.empty());
    ASSERT_TRUE(st->step());
    ASSERT_EQ(st->type(0), dbase::ValueType::Real);
    // The two K1 amounts add up: 300.75 + 20.25 = 321.0.
    EXPECT_DOUBLE_EQ(st->real(0), 321.0);
    // An aggregate without GROUP BY gives exactly one row.
    EXPECT_FALSE(st->step());

    // A batch whose amounts are all NULL, and a batch with no rows, total NULL.
    EXPECT_EQ(run("select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K2'"), (Rows{{"NULL"}}));
    EXPECT_EQ(run("select sum(AMT) as Thj from sb_tsjh where LDLP_NO='none'"), (Rows{{"NULL"}}));
}

TEST_F(EngineQuery, ColumnsAreDeclaredWithTheirKinds)
{
    // kpdate is aliased to d. name then gives the alias, while originName gives the field name as
    // the table spells it, KPDATE.
    auto st = engine->prepare("select LDLP_NO, kpdate as d, CMNAME, AMT from sb_tsjh");
    const auto& c = st->columns();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].name, "LDLP_NO");
    // A character field is declared CHAR(width), and size gives the same width.
    EXPECT_EQ(c[0].declType, "CHAR(10)");
    EXPECT_EQ(c[0].kind, Kind::Text);
    EXPECT_EQ(c[0].size, 10);
    EXPECT_EQ(c[0].table, "sb_tsjh");
    EXPECT_EQ(c[0].originName, "LDLP_NO");
    EXPECT_EQ(c[1].name, "d");
    EXPECT_EQ(c[1].originName, "KPDATE");
    EXPECT_EQ(c[1].declType, "DATE");
    EXPECT_EQ(c[1].kind, Kind::Date);
    EXPECT_EQ(c[2].size, 20);
    // A numeric field is declared NUMERIC(width,decimals), which gives size 14 and decimals 2.
    EXPECT_EQ(c[3].declType, "NUMERIC(14,2)");
    EXPECT_EQ(c[3].kind, Kind::Number);
    EXPECT_EQ(c[3].size, 14);
    EXPECT_EQ(c[3].decimals, 2);

    // The same through SQLite's own column metadata.
    sqlite3_stmt* raw = nullptr;
    // Prepares directly on the engine's sqlite3 connection, so a client that reads SQLite's
    // metadata sees the same declared type, table and origin as the engine reports.
    ASSERT_EQ(sqlite3_prepare_v2(engine->handle(), "select AMT from sb_tsjh", -1, &raw, nullptr), SQLITE_OK);
    EXPECT_STREQ(sqlite3_column_decltype(raw, 0), "NUMERIC(14,2)");
    EXPECT_STREQ(sqlite3_column_table_name(raw, 0), "sb_tsjh");
    EXPECT_STREQ(sqlite3_column_origin_name(raw, 0), "AMT");
    // A statement made with sqlite3_prepare_v2 belongs to its caller and must be finalised by it.
    sqlite3_finalize(raw);
}

TEST_F(EngineQuery, ValuesKeepTheirTypes)
{
    auto st = engine->prepare("select ldlp_no, kpdate, amt from sb_tsjh");
    ASSERT_TRUE(st->step());
    // Character and date values come back as Text. Numeric values come back as Real, here the
    // first record's 300.75.
    EXPECT_EQ(st->type(0), dbase::ValueType::Text);
    EXPECT_EQ(st->type(1), dbase::ValueType::Text);
    EXPECT_EQ(st->type(2), dbase::ValueType::Real);
    EXPECT_DOUBLE_EQ(st->real(2), 300.75);
}

TEST_F(EngineQuery, OtherFieldKindsAndSpecialValues)
{
    using testsupport::field;
    // FLAG is logical with width 1, RATE is float with width 10 and 4 decimals, and NAME is
    // character with width 6.
    drives.writeTable("kinds",
                      {field("FLAG", 'L', 1), field("RATE", 'F', 10, 4), field("NAME", 'C', 6)},
                      {{true, 0.5, "  lead"}, {false, dbase::DbfValue{}, ""}, {dbase::DbfValue{}, -2.0, "a b "}});
    // Logicals read as 1, 0 or NULL. A character value keeps its leading blanks but loses its
    // trailing ones, so "a b " reads as "a b". An empty character value reads as "", not NULL.
    EXPECT_EQ(run("select * from kinds"),
              (Rows{{"1", "0.5", "  lead"}, {"0", "NULL", ""}, {"NULL", "-2", "a b"}}));
    auto st = engine->prepare("select flag, rate from kinds");
    EXPECT_EQ(st->columns()[0].declType, "LOGICAL");
    EXPECT_EQ(st->columns()[0].kind, Kind::Logical);
    EXPECT_EQ(st->columns()[1].kind, Kind::Number);
}

TEST_F(EngineQuery, DeletedRecordsAreSkipped)
{
    {
        // Marks record 1 deleted through the codec itself, in an inner scope, so the table and its
        // writer are gone before the engine reads the file.
        auto table = dbase::DbfTable::open(purchasePath);
        auto w = table->beginWrite();
        w->markDeleted(1);
        w->commit();
    }
    // Only the second K1 record is left, and the count drops from 5 to 4.
    EXPECT_EQ(run("select cmname from sb_tsjh where ldlp_no='K1'"), (Rows{{"螺丝"}}));
    EXPECT_EQ(run("select count(*) from sb_tsjh"), (Rows{{"4"}}));
}

TEST_F(EngineQuery, EveryStatementReadsTheFileAfresh)
{
    EXPECT_EQ(run("select count(*) from sb_tssb"), (Rows{{"2"}}));
    // Rewrites the sales file with a single record. The next statement sees only K9, so nothing
    // from the earlier count is kept.
    drives.writeSales({{"K9"}});
    EXPECT_EQ(run("select ldlp_no from sb_tssb"), (Rows{{"K9"}}));
}

TEST_F(EngineQuery, JoinsAndSubqueriesRun)
{
    // K1 is the only key in both tables. Its one sales record joins both purchase K1 records,
    // ordered by date (2003-05-07, then 2003-05-08).
    EXPECT_EQ(run("select p.cmname, s.sb_no from sb_tsjh p join sb_tssb s on s.ldlp_no = p.ldlp_no "
                  "order by p.kpdate"),
              (Rows{{"钢管", "S001"}, {"螺丝", "S001"}}));
    // K3 is the only sales key that has no purchase record.
    EXPECT_EQ(run("select count(*) from sb_tssb where ldlp_no not in (select ldlp_no from sb_tsjh)"), (Rows{{"1"}}));
    // A self-join of one table: K2 pairs only with itself, so the result has one row.
    EXPECT_EQ(run("select a.ldlp_no from sb_tsjh a, sb_tsjh b where a.ldlp_no = b.ldlp_no and a.ldlp_no = 'K2'"),
              (Rows{{"K2"}}));
}

TEST_F(EngineQuery, SqliteMessagesPassUnchanged)
{
    // The DbaseError message is SQLite's own text, with nothing added.
    EXPECT_EQ(errorOf([&] { run("select * from missing"); }), "no such table: missing");
    EXPECT_EQ(errorOf([&] { run("select nofield from sb_tsjh"); }), "no such column: nofield");
    EXPECT_EQ(errorOf([&] { run("selec * from sb_tsjh"); }), "near \"selec\": syntax error");
}

TEST_F(EngineQuery, TextsWithoutAResult)
{
    // An empty text, a text that is only a comment, and a statement that returns no rows all
    // prepare without error and report no columns.
    EXPECT_TRUE(engine->prepare("")->columns().empty());
    EXPECT_TRUE(engine->prepare("  -- nothing\n")->columns().empty());
    EXPECT_TRUE(engine->prepare("delete from sb_tssb where 0")->columns().empty());
}

TEST_F(EngineQuery, SeveralStatementsRunInTurn)
{
    // Both statements run in order. The delete removes K3, so the select after it sees only K1.
    EXPECT_EQ(run("delete from sb_tssb where ldlp_no='K3'; select ldlp_no from sb_tssb;"), (Rows{{"K1"}}));
}

class EngineDamage : public EngineFixture {};

TEST_F(EngineDamage, DamagedTableFailsTheStatementThatReadsIt)
{
    { std::ofstream(purchasePath, std::ios::binary | std::ios::trunc) << "not a table"; }
    // The file now holds the 11 bytes of "not a table". The expected message starts with the
    // file's path.
    const std::string expected = purchasePath + ": the file is too short to be a dBASE table (11 bytes)";
    // A read of sb_tsjh fails with the same message whether it is whole, filtered, aggregated or
    // joined.
    for (const char* sql : {"select * from sb_tsjh", "select ldlp_no from sb_tsjh where ldlp_no='K1'",
                            "select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'",
                            "select * from sb_tssb join sb_tsjh using (ldlp_no)"})
        EXPECT_EQ(errorOf([&] { run(sql); }), expected) << sql;
    // The other table is not affected.
    EXPECT_EQ(run("select count(*) from sb_tssb"), (Rows{{"2"}}));
}

TEST_F(EngineDamage, TableCutShortAfterPrepareFailsTheStep)
{
    // The statement is prepared while the file is whole. Cutting 30 bytes afterwards is seen only
    // at step, which must fail with a message that starts with the path; rfind at position 0 tests
    // that prefix.
    auto st = engine->prepare("select * from sb_tsjh");
    std::filesystem::resize_file(purchasePath, std::filesystem::file_size(purchasePath) - 30);
    const std::string message = errorOf([&] { st->step(); });
    EXPECT_EQ(message.rfind(purchasePath + ": ", 0), 0u) << message;
}

} // namespace

namespace {

// A plain read of a table is run by the engine itself; every value must be the one SQLite's
// own stepping of the virtual table gives (LIMIT -1 keeps SQLite stepping).
TEST_F(EngineQuery, PlainReadGivesWhatSqliteGives)
{
    using testsupport::field;
    // Four records with varied values. The second record is blank in every field.
    const std::string path = drives.writeTable(
        "odd", {field("NAME", 'C', 8), field("DAY", 'D', 8), field("N", 'N', 8, 2), field("F", 'F', 10, 3), field("OK", 'L', 1)},
        {{"中文", dbase::DbfDate{2020, 2, 29}, 1.25, -0.5, true},
         {"", dbase::DbfValue{}, dbase::DbfValue{}, dbase::DbfValue{}, dbase::DbfValue{}},
         {" x ", dbase::DbfDate{1999, 12, 31}, 0.0, 12345.5, false},
         {"gone", dbase::DbfDate{2001, 1, 1}, 2.0, 2.0, true}});
    // Bytes no writer would make: an impossible date, a '*'-filled number, '?' for a logical.
    std::string bytes = bytesOf(path);
    auto table = dbase::DbfTable::open(path);
    // The file ends with one byte after the last record. With four records of recordLength bytes,
    // the third record starts at size - 1 - 2 * recordLength, and the field offsets are added to
    // that.
    const std::size_t third = bytes.size() - 1 - 2 * table->recordLength();
    // Puts a date with month 13 and day 40 into the third record's DAY field.
    bytes.replace(third + table->fields()[1].offset, 8, "20011340");
    bytes.replace(third + table->fields()[2].offset, 8, "********");
    bytes[third + table->fields()[4].offset] = '?';
    bytes[third + table->recordLength()] = '*'; // the fourth record is deleted
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

    // The three column lists are all fields, a reordered subset, and a repeated column.
    for (const char* columns : {"*", "ok, name, n", "day, day, f"}) {
        auto plain = engine->prepare(std::string("select ") + columns + " from odd");
        auto stepped = engine->prepare(std::string("select ") + columns + " from odd limit -1");
        // Both statements report odd as updatable, so adding LIMIT -1 does not change that.
        ASSERT_EQ(plain->updatableTable(), "odd");
        ASSERT_EQ(stepped->updatableTable(), "odd");
        int rows = 0;
        while (true) {
            const bool more = plain->step();
            // Both statements must run out on the same step. The loop ends only when they do.
            ASSERT_EQ(more, stepped->step()) << columns;
            if (!more)
                break;
            ++rows;
            // Each row must also have the same record number in both statements.
            EXPECT_EQ(plain->recno(), stepped->recno());
            for (int c = 0; c < static_cast<int>(plain->columns().size()); ++c) {
                // Every accessor is compared for every column, so a type or conversion that
                // differs between the two reads fails here.
                ASSERT_EQ(plain->type(c), stepped->type(c)) << columns << " row " << rows << " column " << c;
                EXPECT_EQ(plain->text(c), stepped->text(c)) << columns << " row " << rows << " column " << c;
                EXPECT_EQ(plain->real(c), stepped->real(c)) << columns << " row " << rows << " column " << c;
                EXPECT_EQ(plain->integer(c), stepped->integer(c)) << columns << " row " << rows << " column " << c;
            }
        }
        // The fourth record is marked deleted, so three rows remain.
        EXPECT_EQ(rows, 3) << columns;
    }
    // Matches the blank second record and the third record, whose N is '*'-filled. In that row the
    // impossible date and the '?' logical also read as NULL, and " x " loses its trailing blank.
    EXPECT_EQ(run("select * from odd where n is null"), (Rows{{"", "NULL", "NULL", "NULL", "NULL"}, {" x", "NULL", "NULL", "12345.5", "NULL"}}));
}

} // namespace

namespace {

// A statement that reads one table but not all of it, or not in file order, or not row for
// record, must give SQLite's answer and never the engine's own whole-table read.
struct ClauseCase {
    // Becomes the suffix of the test's name through the generator below, so each name must be a
    // valid gtest name.
    const char* name;
    const char* sql;
    // The expected rows as run renders them. An empty list means no row.
    Rows rows;
};

class EngineClauses : public EngineFixture, public ::testing::WithParamInterface<ClauseCase> {};

TEST_P(EngineClauses, GiveSqlitesRows)
{
    // The SQL is printed with any failure, so the case is easy to find.
    EXPECT_EQ(run(GetParam().sql), GetParam().rows) << GetParam().sql;
}

// Worked cases. orderBy sorts the amounts 1000, 300.75, 300.75? no: 1000, 300.75, 20.25, 5.5, with
// NULL last because the order is descending. distinct keeps first-seen order, while groupBy sorts
// by bytes: A'B < K1 < K2 < k1. commaJoin pairs the one K2 purchase with both sales rows.
// expression doubles the quantities above 2: 10 gives 20 and 3 gives 6.
INSTANTIATE_TEST_SUITE_P(
    OneTable, EngineClauses,
    ::testing::Values(
        ClauseCase{"whereZero", "select * from sb_tsjh where 0", {}},
        ClauseCase{"whereFalse", "select * from sb_tsjh where false", {}},
        ClauseCase{"whereNotOne", "select ldlp_no from sb_tsjh where not 1", {}},
        ClauseCase{"whereAfterComment", "select ldlp_no from sb_tsjh -- every row?\n where 1 = 0", {}},
        ClauseCase{"whereNull", "select ldlp_no from sb_tsjh where amt is null", {{"K2"}}},
        ClauseCase{"lastOfSeveral", "select 1; select ldlp_no from SB_TSJH where 0;", {}},
        ClauseCase{"limit", "select ldlp_no, qnt from sb_tsjh limit 2", {{"K1", "1.5"}, {"K1", "10"}}},
        ClauseCase{"limitOffset", "select ldlp_no from sb_tsjh limit 1 offset 3", {{"k1"}}},
        ClauseCase{"limitZero", "select * from sb_tsjh limit 0", {}},
        ClauseCase{"orderBy", "select ldlp_no from sb_tsjh order by amt desc", {{"k1"}, {"K1"}, {"K1"}, {"A'B"}, {"K2"}}},
        ClauseCase{"distinct", "select distinct ldlp_no from sb_tsjh", {{"K1"}, {"K2"}, {"k1"}, {"A'B"}}},
        ClauseCase{"groupBy", "select ldlp_no from sb_tsjh group by ldlp_no", {{"A'B"}, {"K1"}, {"K2"}, {"k1"}}},
        ClauseCase{"having", "select ldlp_no from sb_tsjh group by ldlp_no having count(*) > 1", {{"K1"}}},
        ClauseCase{"aggregate", "select count(*) from sb_tsjh", {{"5"}}},
        ClauseCase{"join", "select p.ldlp_no from sb_tsjh p join sb_tssb s on s.ldlp_no = p.ldlp_no", {{"K1"}, {"K1"}}},
        ClauseCase{"commaJoin", "select s.ldlp_no from sb_tsjh p, sb_tssb s where p.ldlp_no = 'K2'", {{"K1"}, {"K3"}}},
        ClauseCase{"subqueryInWhere", "select ldlp_no from sb_tsjh where ldlp_no in (select ldlp_no from sb_tssb)",
                   {{"K1"}, {"K1"}}},
        ClauseCase{"subqueryInFrom", "select ldlp_no from (select * from sb_tsjh where qnt > 2)", {{"K1"}, {"K2"}}},
        ClauseCase{"with", "with p as (select * from sb_tsjh where qnt = 3) select ldlp_no from p", {{"K2"}}},
        ClauseCase{"unionAll", "select ldlp_no from sb_tsjh where qnt > 2 union all select ldlp_no from sb_tssb",
                   {{"K1"}, {"K2"}, {"K1"}, {"K3"}}},
        ClauseCase{"except", "select ldlp_no from sb_tsjh except select ldlp_no from sb_tssb", {{"A'B"}, {"K2"}, {"k1"}}},
        ClauseCase{"expression", "select qnt * 2 from sb_tsjh where qnt > 2", {{"20"}, {"6"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
