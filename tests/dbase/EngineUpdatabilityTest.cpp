/*
 * Checks when a prepared statement is updatable: updatableTable gives the lower-case table name
 * when every row is a record of that one table, and an empty string otherwise. The view cases show
 * that a view or common table expression reads its own filtered rows and, in each case listed, is
 * not updatable, even when it uses the table's name. The recno tests check that each row of an
 * updatable result gives its record number. They cover filtering, LIMIT/OFFSET, a record deleted
 * through the engine, two statements open at once, and an aggregate that gives 0.
 */
#include "EngineFixture.h"

namespace {

using enginetest::EngineFixture;

struct UpdatableCase {
    // The statement is only prepared, never stepped.
    const char* sql;
    const char* table; // "" when the result is not updatable
};

class EngineUpdatable : public EngineFixture, public ::testing::WithParamInterface<UpdatableCase> {};

TEST_P(EngineUpdatable, ResultKind)
{
    auto st = engine->prepare(GetParam().sql);
    // Compared as a string, so an expected "" means no table.
    EXPECT_EQ(st->updatableTable(), GetParam().table) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Results, EngineUpdatable,
    ::testing::Values(
        // Rows that are records of one table.
        UpdatableCase{"select * from sb_tsjh", "sb_tsjh"},
        UpdatableCase{"select * from sb_tssb where ldlp_no='K1'", "sb_tssb"},
        UpdatableCase{"select ldlp_no as k, amt from SB_TSJH", "sb_tsjh"},
        UpdatableCase{"select * from sb_tsjh where amt > 10 limit 2 offset 1", "sb_tsjh"},
        UpdatableCase{"select cmname, cmname from sb_tsjh where ldlp_no = 'K1' and amt > 1", "sb_tsjh"},
        UpdatableCase{"select * from sb_tsjh where 0", "sb_tsjh"},
        UpdatableCase{"select * from sb_tsjh where ldlp_no = 'K1' or cmname = 'x'", "sb_tsjh"},
        UpdatableCase{"select \"LDLP_NO\", [amt] from temp.sb_tsjh as \"order\";", "sb_tsjh"},
        // Anything else.
        UpdatableCase{"select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'", ""},
        UpdatableCase{"select count(*) from sb_tsjh", ""},
        UpdatableCase{"select max(amt), ldlp_no from sb_tsjh", ""},
        UpdatableCase{"select ldlp_no, amt * 2 from sb_tsjh", ""},
        UpdatableCase{"select ldlp_no || '' from sb_tsjh", ""},
        UpdatableCase{"select rowid, ldlp_no from sb_tsjh", ""},
        UpdatableCase{"select distinct ldlp_no from sb_tsjh", ""},
        UpdatableCase{"select ldlp_no from sb_tsjh group by ldlp_no", ""},
        UpdatableCase{"select * from sb_tsjh order by kpdate", ""},
        UpdatableCase{"select p.ldlp_no from sb_tsjh p join sb_tssb s using (ldlp_no)", ""},
        UpdatableCase{"select p.* from sb_tsjh p, sb_tsjh q where p.ldlp_no = q.ldlp_no", ""},
        UpdatableCase{"select ldlp_no from sb_tsjh union all select ldlp_no from sb_tssb", ""},
        UpdatableCase{"select ldlp_no from sb_tsjh union all select 'x'", ""},
        UpdatableCase{"select * from sb_tsjh where ldlp_no in (select ldlp_no from sb_tssb)", ""},
        UpdatableCase{"select ldlp_no, row_number() over () from sb_tsjh", ""},
        UpdatableCase{"select ldlp_no from sb_tsjh where exists (select 1 from sb_tssb)", ""},
        UpdatableCase{"select ldlp_no from sb_tsjh limit (select count(*) from sb_tssb)", ""},
        UpdatableCase{"with p as (select * from sb_tsjh) select * from p", ""},
        UpdatableCase{"select * from (select * from sb_tsjh)", ""},
        UpdatableCase{"select 1", ""},
        UpdatableCase{"pragma table_info(sb_tsjh)", ""},
        UpdatableCase{"delete from sb_tsjh where 0", ""}));

// A view or a common table expression over a table reads like the table to SQLite's column
// metadata; its rows are still its own, filtered as it says, and not records to write back.
struct ViewCase {
    const char* name;
    const char* define; // run first; "" for none
    const char* sql;
    std::vector<std::string> keys; // LDLP_NO of each row
    const char* table;             // "" when the result is not updatable
};

class EngineView : public EngineFixture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(EngineView, GivesItsOwnRows)
{
    const ViewCase& c = GetParam();
    // Runs the setup statement first, unless the case has no setup text.
    if (*c.define)
        run(c.define);
    // Only column 0 is read below, so each sql puts LDLP_NO first.
    auto st = engine->prepare(c.sql);
    EXPECT_EQ(st->updatableTable(), c.table);
    std::vector<std::string> keys;
    while (st->step())
        keys.emplace_back(st->text(0));
    EXPECT_EQ(keys, c.keys);
}

// In tableNamedQuotedBesideAView the quoted upper-case name reaches the table, not view w. The
// result stays updatable and yields the two records with amount over 100 (300.75 and 1000). In
// cteOfTheSameName, a CTE shadows sb_tsjh and reads temp.sb_tsjh, so the result is not updatable.
INSTANTIATE_TEST_SUITE_P(
    Views, EngineView,
    ::testing::Values(
        ViewCase{"filteringView", "create temp view w as select * from sb_tsjh where ldlp_no='K2'",
                 "select ldlp_no from w", {"K2"}, ""},
        ViewCase{"emptyView", "create temp view v as select * from sb_tsjh where 0", "select * from v", {}, ""},
        ViewCase{"wholeView", "create temp view a as select * from sb_tsjh", "select ldlp_no from a",
                 {"K1", "K1", "K2", "k1", "A'B"}, ""},
        ViewCase{"viewUnderTheTablesNameAsAlias", "create temp view w as select * from sb_tsjh where ldlp_no='K2'",
                 "select sb_tsjh.ldlp_no from w as sb_tsjh", {"K2"}, ""},
        ViewCase{"tableNamedQuotedBesideAView", "create temp view w as select * from sb_tsjh where 0",
                 "select ldlp_no from \"SB_TSJH\" where amt > 100", {"K1", "k1"}, "sb_tsjh"},
        ViewCase{"cteOfTheSameName", "",
                 "with sb_tsjh as (select * from temp.sb_tsjh where ldlp_no = 'K1') select ldlp_no from sb_tsjh",
                 {"K1", "K1"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class EngineRecno : public EngineFixture {};

TEST_F(EngineRecno, EachRowOfAnUpdatableResultGivesItsRecord)
{
    // Collects the recno of every row the statement yields.
    auto numbers = [&](const std::string& sql) {
        auto st = engine->prepare(sql);
        std::vector<std::uint32_t> out;
        while (st->step())
            out.push_back(st->recno());
        return out;
    };
    // Record numbers start at 1 and follow file order.
    EXPECT_EQ(numbers("select * from sb_tsjh"), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(numbers("select cmname from sb_tsjh where ldlp_no='A''B'"), (std::vector<std::uint32_t>{5}));
    // Amounts over 100 are in records 1 and 4. OFFSET 1 skips record 1, leaving 4.
    EXPECT_EQ(numbers("select * from sb_tsjh where amt > 100 limit 1 offset 1"), (std::vector<std::uint32_t>{4}));

    // Deletes record 1 with no read values given. The other records keep their numbers, so the
    // remaining K1 record is still 2.
    engine->deleteRecord("sb_tsjh", 1, {});
    EXPECT_EQ(numbers("select * from sb_tsjh where ldlp_no='K1'"), (std::vector<std::uint32_t>{2}));
}

TEST_F(EngineRecno, TwoOpenStatementsKeepTheirOwnRecords)
{
    auto all = engine->prepare("select * from sb_tsjh");
    auto batch = engine->prepare("select * from sb_tsjh where ldlp_no='K2'");
    // The steps are interleaved. Each statement keeps its own position: all has moved to record 2,
    // while batch's only row is record 3 (K2).
    ASSERT_TRUE(all->step());
    ASSERT_TRUE(batch->step());
    ASSERT_TRUE(all->step());
    EXPECT_EQ(all->recno(), 2u);
    EXPECT_EQ(batch->recno(), 3u);
}

TEST_F(EngineRecno, NotUpdatableResultsGiveNone)
{
    auto st = engine->prepare("select count(*) from sb_tsjh");
    ASSERT_TRUE(st->step());
    // A computed row is no record, so recno gives 0.
    EXPECT_EQ(st->recno(), 0u);
}

} // namespace
