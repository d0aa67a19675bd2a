/*
 * Runs StatementShape::of over a list of SQL texts and checks two flags it derives from the text
 * alone, plus the schema and table named after FROM. The cases fall into three groups: plain reads
 * of every record in many spellings, reads that still return one record per row but filter, limit
 * or compute columns, and texts that do not map rows to records of one table. Each case is a
 * ShapeCase whose name becomes the test's name.
 */
#include "dbase/engine/StatementShape.h"

#include <gtest/gtest.h>

namespace {

using dbase::StatementShape;

// One expected result per SQL text; schema and table default to empty, and an empty table means
// the expected name is sb_tsjh.
struct ShapeCase {
    const char* name;
    const char* sql;
    // Expected true when each result row is one record of the single table after FROM; where and
    // limit keep it, while distinct, group by, having, order by, windows, joins, subqueries, with,
    // union, table functions, indexed by, a second statement, an open quote or an unbalanced
    // parenthesis clear it.
    bool rowsAreRecords;
    // Expected true only when every record comes back with plain fields as columns (names,
    // aliases, t.*); any where clause, even where 0 or where false, a limit, an expression, a
    // function or a string alias clears it.
    bool wholeTable;
    const char* schema = "";
    const char* table = ""; // for a shape of records: the name after FROM, unquoted
};

class StatementShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(StatementShapes, AreReadFromTheText)
{
    const StatementShape shape = StatementShape::of(GetParam().sql);
    EXPECT_EQ(shape.rowsAreRecords, GetParam().rowsAreRecords) << GetParam().sql;
    EXPECT_EQ(shape.wholeTable, GetParam().wholeTable) << GetParam().sql;
    // Schema and table are only compared when the text was read as records, since otherwise the
    // case gives no name.
    if (shape.rowsAreRecords) {
        EXPECT_EQ(shape.schema, GetParam().schema) << GetParam().sql;
        // An empty expected table stands for sb_tsjh, so most cases leave it out;
        // upperCaseAndSemicolons expects SB_TSJH because the case of the name is kept, and
        // doubledQuote expects a"b with the doubled quote undone.
        EXPECT_EQ(shape.table, *GetParam().table ? GetParam().table : "sb_tsjh") << GetParam().sql;
    }
}

// The last argument names each instance by its case's name field, so a failure reports the case,
// such as whereThenOrder, and every name must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatementShapes,
    ::testing::Values(
        // The whole table, as the program asks for it and in other spellings.
        ShapeCase{"star", "select * from sb_tsjh", true, true},
        ShapeCase{"upperCaseAndSemicolons", "SELECT * FROM SB_TSJH;;", true, true, "", "SB_TSJH"},
        ShapeCase{"comments", "/* all */ select -- every field\n * from sb_tsjh -- done", true, true},
        ShapeCase{"all", "select all * from sb_tsjh", true, true},
        ShapeCase{"columnsAndAliases", "select ldlp_no, amt as a, qnt q, t.cmname, t.* from sb_tsjh t", true, true},
        ShapeCase{"quotedNames", "select \"ldlp_no\", [amt], `qnt` from \"sb_tsjh\" as [where]", true, true},
        ShapeCase{"schema", "select temp.sb_tsjh.ldlp_no from temp.sb_tsjh", true, true, "temp"},
        ShapeCase{"quotedSchema", "select * from [main].\"sb_tsjh\"", true, true, "main"},
        ShapeCase{"doubledQuote", "select * from \"a\"\"b\" x", true, true, "", "a\"b"},
        ShapeCase{"backQuoted", "select * from `sb_tsjh`", true, true},
        ShapeCase{"aView", "select ldlp_no from w", true, true, "", "w"},
        // Rows that are records, but not all of them or not only fields.
        ShapeCase{"where", "select * from sb_tsjh where ldlp_no = 'K1'", true, false},
        ShapeCase{"whereZero", "select * from sb_tsjh where 0", true, false},
        ShapeCase{"whereFalse", "select * from sb_tsjh where false", true, false},
        ShapeCase{"whereNotOne", "select * from sb_tsjh where not 1", true, false},
        ShapeCase{"keywordsInText", "select * from sb_tsjh where cmname = 'select x from y order by z'", true, false},
        ShapeCase{"quotedKeyword", "select * from sb_tsjh where \"order\" = 1", true, false},
        ShapeCase{"limit", "select * from sb_tsjh limit 10", true, false},
        ShapeCase{"limitOffset", "select * from sb_tsjh where amt > 1 limit 2 offset 1", true, false},
        ShapeCase{"limitComma", "select * from sb_tsjh limit 1, 2", true, false},
        ShapeCase{"expression", "select amt * 2 from sb_tsjh", true, false},
        ShapeCase{"function", "select upper(cmname) from sb_tsjh", true, false},
        ShapeCase{"stringAlias", "select ldlp_no 'k' from sb_tsjh", true, false},
        // Not one record per row, or not of one table.
        ShapeCase{"distinct", "select distinct ldlp_no from sb_tsjh", false, false},
        ShapeCase{"groupBy", "select ldlp_no from sb_tsjh group by ldlp_no", false, false},
        ShapeCase{"having", "select ldlp_no from sb_tsjh having count(*) > 1", false, false},
        ShapeCase{"orderBy", "select * from sb_tsjh order by amt", false, false},
        ShapeCase{"whereThenOrder", "select * from sb_tsjh where 1 order by amt", false, false},
        ShapeCase{"window", "select ldlp_no, row_number() over () from sb_tsjh", false, false},
        ShapeCase{"join", "select * from sb_tsjh join sb_tssb using (ldlp_no)", false, false},
        ShapeCase{"leftJoin", "select * from sb_tsjh left join sb_tssb on 1", false, false},
        ShapeCase{"naturalJoin", "select * from sb_tsjh natural join sb_tssb", false, false},
        ShapeCase{"commaJoin", "select * from sb_tsjh, sb_tssb", false, false},
        ShapeCase{"subqueryInWhere", "select * from sb_tsjh where ldlp_no in (select ldlp_no from sb_tssb)", false, false},
        ShapeCase{"subqueryInColumns", "select (select 1), ldlp_no from sb_tsjh", false, false},
        ShapeCase{"subqueryInLimit", "select * from sb_tsjh limit (select 1)", false, false},
        ShapeCase{"subqueryInFrom", "select * from (select * from sb_tsjh)", false, false},
        ShapeCase{"with", "with p as (select * from sb_tsjh) select * from p", false, false},
        ShapeCase{"union", "select * from sb_tsjh union select * from sb_tsjh", false, false},
        ShapeCase{"tableFunction", "select * from pragma_table_info('sb_tsjh')", false, false},
        ShapeCase{"indexedBy", "select * from sb_tsjh indexed by x", false, false},
        ShapeCase{"notIndexed", "select * from sb_tsjh not indexed", false, false},
        ShapeCase{"noTable", "select 1", false, false},
        ShapeCase{"twoStatements", "select * from sb_tsjh; delete from sb_tsjh", false, false},
        ShapeCase{"openQuote", "select * from sb_tsjh where ldlp_no = 'K1", false, false},
        ShapeCase{"unbalanced", "select * from sb_tsjh where (1", false, false},
        ShapeCase{"notASelect", "delete from sb_tsjh", false, false},
        ShapeCase{"empty", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
