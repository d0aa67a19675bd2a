// Keys typed into the purchase grid over a real table: what the query and the file hold afterwards.
#include "GridFixture.h"

#include <utility>

namespace gridtest {
namespace {

const std::vector<std::string> kBaseline = {
    "LD001|钢管|吨|1.500|300.75",
    "LD002|铝板|张|2.000|100.00",
    "LD003|铜线|米|10.000|55.50",
};

// One key script and everything it should leave. The defaults describe an untouched grid: Browse
// on row 0 with three rows, no boxes or questions, and the file as kBaseline. A case therefore
// names only what differs.
struct KeyCase {
    const char* name;
    int row = 0;        // the current cell before the keys
    int column = 0;
    const char* script = "";
    bool answer = true; // to "Delete record?"

    // Compared with stateLetter of the query's state after the whole script, not the states on the
    // way.
    char state = 'B';   // B browse, E edit, I insert
    int current = 0;
    // The rows the query holds, counting an appended or inserted row not yet written, as the four
    // of DownOnTheLastRowAppends show.
    int count = 3;
    int col = -1;                    // the grid's current column; -1 unchecked
    // The default "<closed>" is what editorText gives with no editor, so any case that names no
    // editor expects it closed.
    const char* editor = "<closed>"; // the open editor's text; nullptr unchecked
    // Compared in order and by count.
    std::vector<const char*> boxes = {}; // error box texts; "*" any text
    std::vector<std::pair<const char*, const char*>> cells = {}; // the query's current row
    int questions = 0;
    // Every case checks the file, so a case that keeps this default proves nothing was written.
    std::vector<std::string> file = kBaseline;

    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// An inactive query maps to '-', which no case expects, so it always fails the state check.
char stateLetter(db::QueryState state)
{
    switch (state) {
    case db::QueryState::Browse: return 'B';
    case db::QueryState::Edit: return 'E';
    case db::QueryState::Insert: return 'I';
    case db::QueryState::Inactive: break;
    }
    return '-';
}

// baselineWith(-1, text) appends a row, an empty text deletes the row, and any other text replaces
// it; baselineWith(1, "") leaves LD001 and LD003.
std::vector<std::string> baselineWith(int row, std::string text)
{
    std::vector<std::string> rows = kBaseline;
    if (row < 0)
        rows.push_back(std::move(text));
    else if (text.empty())
        rows.erase(rows.begin() + row);
    else
        rows[size_t(row)] = std::move(text);
    return rows;
}

// Joins the fixture with the case parameter, so each case gets a fresh window and table.
class GridKeysTest : public GridFixture, public ::testing::WithParamInterface<KeyCase> {};

// answer is set before the table opens because the confirm hook reads it when the question comes.
// The query is moved to the row, then Right presses bring the cursor to its column as a user
// would.
TEST_P(GridKeysTest, LeavesQueryAndFileAsExpected)
{
    const KeyCase& c = GetParam();
    answer = c.answer;
    openOn(purchaseRows());
    // The grid follows the query's row, so moving the query places the current cell's row.
    query.moveTo(c.row);
    for (int i = 0; i < c.column; ++i)
        keys("<Right>");
    keys(QString::fromUtf8(c.script));

    EXPECT_EQ(stateLetter(query.state()), c.state);
    EXPECT_EQ(query.currentRow(), c.current);
    EXPECT_EQ(query.recordCount(), c.count);
    // A col of -1 and a null editor skip these checks.
    if (c.col >= 0) {
        EXPECT_EQ(grid->currentColumn(), c.col);
    }
    if (c.editor) {
        EXPECT_EQ(editorText(), QString::fromUtf8(c.editor));
    }
    // ASSERT keeps the loop below inside c.boxes.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (std::string(c.boxes[i]) != "*") {
            EXPECT_EQ(boxes[i], QString::fromUtf8(c.boxes[i]));
        }
    }
    // Each mismatch streams the field's name, so the failing cell is named.
    for (const auto& [field, text] : c.cells)
        EXPECT_EQ(cell(field), text) << field;
    EXPECT_EQ(int(questions.size()), c.questions);
    // Only the first question's text is checked.
    if (c.questions > 0) {
        EXPECT_EQ(questions[0], QStringLiteral("Confirm/Delete record?"));
    }
    EXPECT_EQ(file(), c.file);
}

// Some expectations traced. Tab cases type 7 into QNT, Tab to AMT, type 8 and Tab past the last
// column; that moves to row 1, column 0 and writes 7.000|8.00. Six backspaces empty the six
// characters of 300.75, which then reads back as "-". 1E20 passes the editor but its write is
// refused, so the row stays in Edit. The first Esc restores only the current cell, CMUNIT, while
// CMNAME keeps A; the second cancels the row. Down on a changed new row writes LD004 and appends a
// fifth row, current 4. The text limits drop the fifth Chinese character and the one after nine
// letters.
INSTANTIATE_TEST_SUITE_P(Grid, GridKeysTest, ::testing::Values(
    // Editing and posting
    KeyCase{.name = "TypingReplacesTheCellAndDownWritesIt", .column = 2, .script = "X<Down>",
            .current = 1, .col = 2, .file = baselineWith(0, "LD001|X|吨|1.500|300.75")},
    KeyCase{.name = "EnterStoresWithoutWriting", .column = 2, .script = "X<Enter>",
            .state = 'E', .cells = {{"CMNAME", "X"}}},
    KeyCase{.name = "UpOnTheFirstRowWrites", .column = 2, .script = "X<Up>",
            .file = baselineWith(0, "LD001|X|吨|1.500|300.75")},
    KeyCase{.name = "F2KeepsTheTextToAddTo", .column = 2, .script = "<F2><End>X<Down>", .current = 1,
            .file = baselineWith(0, "LD001|钢管X|吨|1.500|300.75")},
    KeyCase{.name = "TypingTheSameTextIsAChange", .row = 1, .column = 4, .script = "2<Esc>", .state = 'E',
            .current = 1},
    KeyCase{.name = "OpeningTheEditorChangesNothing", .column = 2, .script = "<F2>", .editor = "钢管"},
    KeyCase{.name = "TabStoresAndWritesOnTheNextRow", .column = 4, .script = "7<Tab>8<Tab>", .current = 1, .col = 0,
            .file = baselineWith(0, "LD001|钢管|吨|7.000|8.00")},
    KeyCase{.name = "PgDnIsAMove", .column = 2, .script = "X<PgDn>", .current = 2,
            .file = baselineWith(0, "LD001|X|吨|1.500|300.75")},
    KeyCase{.name = "TextLimitCountsGbkBytes", .column = 3, .script = "一二三四五<Enter>", .state = 'E',
            .cells = {{"CMUNIT", "一二三四"}}},
    KeyCase{.name = "TextLimitAsciiAndChinese", .script = "ABCDEFGHI一<Enter>", .state = 'E',
            .cells = {{"LDLP_NO", "ABCDEFGHI"}}},
    // Numbers
    KeyCase{.name = "ExponentStoredAsANumber", .column = 4, .script = "1E3<Down>", .current = 1,
            .file = baselineWith(0, "LD001|钢管|吨|1000.000|300.75")},
    KeyCase{.name = "LetterRefusedInAFloatColumn", .column = 4, .script = "x", .editor = "1.5"},
    KeyCase{.name = "LetterRefusedThenMoveWritesNothing", .column = 4, .script = "x<Down>", .current = 1},
    KeyCase{.name = "EmptyFloatIsNull", .column = 5, .script = "<F2><BS><BS><BS><BS><BS><BS><Up>",
            .file = baselineWith(0, "LD001|钢管|吨|1.500|-")},
    // Refused conversions and writes
    KeyCase{.name = "DateRefusedKeepsTheTyping", .column = 1, .script = "abc<Enter>", .state = 'E', .editor = "abc",
            .boxes = {"'abc' is not a valid date."}},
    KeyCase{.name = "DateRefusedRowStays", .column = 1, .script = "abc<Down>", .state = 'E', .editor = "abc",
            .boxes = {"'abc' is not a valid date."}},
    KeyCase{.name = "FloatRefusedNamesTheField", .column = 4, .script = "1-2<Enter>", .state = 'E', .editor = "1-2",
            .boxes = {"'1-2' is not a valid floating point value for field 'QNT'"}},
    KeyCase{.name = "RefusedWriteKeepsTheRowInEditing", .column = 4, .script = "1E20<Down>", .state = 'E',
            .boxes = {"*"}, .cells = {{"QNT", "1E20"}}},
    KeyCase{.name = "RefusedWriteCanBeCancelled", .column = 4, .script = "1E20<Down><Esc>",
            .boxes = {"*"}, .cells = {{"QNT", "1.5"}}},
    // Esc
    KeyCase{.name = "FirstEscRestoresTheCell", .column = 2, .script = "A<Tab>B<Esc>", .state = 'E', .col = 3,
            .cells = {{"CMNAME", "A"}, {"CMUNIT", "吨"}}},
    KeyCase{.name = "SecondEscCancelsTheRow", .column = 2, .script = "A<Tab>B<Esc><Esc>", .col = 3,
            .cells = {{"CMNAME", "钢管"}, {"CMUNIT", "吨"}}},
    KeyCase{.name = "EscThenMoveWritesTheStoredCell", .column = 2, .script = "A<Tab>B<Esc><Down>", .current = 1,
            .file = baselineWith(0, "LD001|A|吨|1.500|300.75")},
    // New rows
    KeyCase{.name = "DownOnTheLastRowAppends", .row = 2, .script = "<Down>", .state = 'I', .current = 3, .count = 4,
            .cells = {{"LDLP_NO", ""}}},
    KeyCase{.name = "SecondDownOnAnUnchangedNewRowDoesNothing", .row = 2, .script = "<Down><Down>", .state = 'I',
            .current = 3, .count = 4},
    KeyCase{.name = "UpDropsAnAppendedRow", .row = 2, .script = "<Down><Up>", .current = 2,
            .cells = {{"LDLP_NO", "LD003"}}},
    KeyCase{.name = "EscDropsAnAppendedRow", .row = 2, .script = "<Down><Esc>", .current = 2},
    KeyCase{.name = "ChangedNewRowIsWrittenWhenLeft", .row = 2, .script = "<Down>LD004<Up>", .current = 2, .count = 4,
            .file = baselineWith(-1, "LD004|||-|-")},
    KeyCase{.name = "DownFromAChangedNewRowAppendsAnother", .row = 2, .script = "<Down>LD004<Down>", .state = 'I',
            .current = 4, .count = 5, .file = baselineWith(-1, "LD004|||-|-")},
    KeyCase{.name = "TabPastTheLastCellAppends", .row = 2, .column = 5, .script = "<Tab>", .state = 'I', .current = 3,
            .count = 4, .col = 0},
    KeyCase{.name = "TabPastTheLastCellOfAnotherRow", .row = 0, .column = 5, .script = "<Tab>", .current = 1, .col = 0},
    KeyCase{.name = "ShiftTabOnTheFirstCell", .script = "<S-Tab>", .col = 5},
    KeyCase{.name = "ShiftTabToThePreviousRow", .row = 1, .script = "<S-Tab>", .col = 5},
    KeyCase{.name = "InsertAddsARowInPlace", .row = 1, .column = 3, .script = "<Ins>", .state = 'I', .current = 1,
            .count = 4, .col = 3, .cells = {{"LDLP_NO", ""}}},
    KeyCase{.name = "DownDropsAnInsertedRow", .row = 1, .script = "<Ins><Down>", .current = 1,
            .cells = {{"LDLP_NO", "LD002"}}},
    KeyCase{.name = "UpDropsAnInsertedRowAndGoesAbove", .row = 1, .script = "<Ins><Up>", .current = 0,
            .cells = {{"LDLP_NO", "LD001"}}},
    KeyCase{.name = "InsertedRowWithATextIsWritten", .row = 1, .script = "<Ins>LD009<Up>", .current = 0, .count = 4,
            .file = baselineWith(-1, "LD009|||-|-")},
    KeyCase{.name = "InsertedRowKeepsItsTypingUntilLeft", .row = 1, .script = "<Ins>LD009<Enter>", .state = 'I',
            .current = 1, .count = 4, .cells = {{"LDLP_NO", "LD009"}}},
    // Deleting
    KeyCase{.name = "DeleteWithOk", .row = 1, .script = "<C-Del>", .current = 1, .count = 2,
            .cells = {{"LDLP_NO", "LD003"}}, .questions = 1, .file = baselineWith(1, "")},
    KeyCase{.name = "DeleteWithCancel", .row = 1, .script = "<C-Del>", .answer = false, .current = 1,
            .cells = {{"LDLP_NO", "LD002"}}, .questions = 1},
    KeyCase{.name = "DeleteFromTheEditorDropsItsTyping", .row = 1, .column = 2, .script = "X<C-Del>", .current = 1,
            .count = 2, .questions = 1, .file = baselineWith(1, "")},
    KeyCase{.name = "DeleteAnUnwrittenNewRow", .row = 1, .script = "<Ins><C-Del>", .current = 1,
            .cells = {{"LDLP_NO", "LD002"}}, .questions = 1},
    KeyCase{.name = "DeletingTheLastRow", .row = 2, .script = "<C-Del>", .current = 1, .count = 2, .questions = 1,
            .file = baselineWith(2, "")},
    // Moving
    KeyCase{.name = "CtrlEndGoesToTheLastRow", .script = "<C-End>", .current = 2},
    KeyCase{.name = "CtrlHomeGoesToTheFirstRow", .row = 2, .script = "<C-Home>", .current = 0},
    KeyCase{.name = "EndAndHomeGoToTheLastAndFirstColumn", .column = 2, .script = "<End>", .col = 5},
    KeyCase{.name = "HomeGoesToTheFirstColumn", .column = 2, .script = "<Home>", .col = 0},
    KeyCase{.name = "PgUpOnTheFirstRowWritesTheRow", .column = 3, .script = "Z<PgUp>",
            .file = baselineWith(0, "LD001|钢管|Z|1.500|300.75")}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace gridtest
