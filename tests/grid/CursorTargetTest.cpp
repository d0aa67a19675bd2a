// Where each cursor action takes the current cell, before the grid makes the move.
#include "grid/CursorTarget.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using grid::CursorAction;
using grid::CursorTarget;
using RowMove = grid::RowEditing::RowMove;

// 100 rows of which rows 20..29 are shown, six columns, the cursor on row 25, column 2.
constexpr CursorTarget::From kMiddle{.active = true, .row = 25, .column = 2, .top = 20, .fullRows = 10,
                                     .rowCount = 100, .columnCount = 6};

// Copies a From with only the cursor's row and column replaced, so the shown window and the row
// and column counts stay those of the base; with(kMiddle, 25, 5) is the last of six columns while
// rows 20..29 are still shown.
CursorTarget::From with(CursorTarget::From from, int row, int column)
{
    from.row = row;
    from.column = column;
    return from;
}

// Builds an expected target with a row step and an optional column. An empty column means the move
// leaves the column alone, while rowTo(RowMove::ByAppending, 1, 0) stands for Tab past the last
// column: one row on, possibly appending, landing on column 0.
CursorTarget rowTo(RowMove how, int amount, std::optional<int> column = std::nullopt)
{
    return CursorTarget{CursorTarget::RowStep{how, amount}, column};
}

// Builds an expected target that moves only the column and carries no row step.
CursorTarget columnTo(int column)
{
    return CursorTarget{std::nullopt, column};
}

// One key press with its expected target. A default-constructed expected value has neither a row
// step nor a column, which is what the cases that stay put or have nothing to move compare
// against.
struct TargetCase {
    const char* name;
    CursorAction action;
    bool control = false;
    CursorTarget::From from = kMiddle;
    CursorTarget expected = {};

    // Lets gtest print the case by its name instead of dumping its bytes.
    friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
};

class CursorTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(CursorTargets, GoWhereTheKeySays)
{
    const TargetCase& c = GetParam();
    const CursorTarget got = CursorTarget::of(c.action, c.control, c.from);
    // Checked with ASSERT so the case stops before the expected row step is dereferenced when only
    // the result has one.
    ASSERT_EQ(got.row.has_value(), c.expected.row.has_value());
    if (got.row) {
        // The move kinds are compared as ints so that a mismatch prints as a number.
        EXPECT_EQ(int(got.row->how), int(c.expected.row->how));
        EXPECT_EQ(got.row->amount, c.expected.row->amount);
    }
    EXPECT_EQ(got.column, c.expected.column);
}

// A short result: three rows, all shown in a ten-row grid.
constexpr CursorTarget::From kShort{.active = true, .row = 1, .column = 0, .top = 0, .fullRows = 10,
                                    .rowCount = 3, .columnCount = 6};
// An inactive query with no rows, for the cases where no key moves anything.
constexpr CursorTarget::From kClosed{.active = false, .row = 0, .column = 2, .top = 0, .fullRows = 10,
                                     .rowCount = 0, .columnCount = 6};
// A query with rows but no columns: row moves still happen, but column moves and Tab do not.
constexpr CursorTarget::From kNoColumns{.active = true, .row = 5, .column = 0, .top = 0, .fullRows = 10,
                                        .rowCount = 100, .columnCount = 0};

// The row amounts follow from From. Page Up from row 25 with ten full rows is By -10. Ctrl+Down
// goes To top + fullRows - 1 = 29, but on kShort only To rowCount - 1 = 2. Ctrl+End goes To 99,
// and End goes to column columnCount - 1 = 5. Shift+Tab on the very first cell has no previous
// row, so it only goes to column 5. The name generator reuses each case's name, which must
// therefore stay unique.
INSTANTIATE_TEST_SUITE_P(Grid, CursorTargets, ::testing::Values(
    // Rows
    TargetCase{"UpIsOneRowBack", CursorAction::MoveUp, false, kMiddle, rowTo(RowMove::By, -1)},
    TargetCase{"DownMayAppend", CursorAction::MoveDown, false, kMiddle, rowTo(RowMove::ByAppending, 1)},
    TargetCase{"PageUpIsAScreenBack", CursorAction::MovePageUp, false, kMiddle, rowTo(RowMove::By, -10)},
    TargetCase{"PageDownIsAScreenOnWithoutAppending", CursorAction::MovePageDown, false, kMiddle,
               rowTo(RowMove::By, 10)},
    TargetCase{"CtrlUpToTheFirstShownRow", CursorAction::MoveUp, true, kMiddle, rowTo(RowMove::To, 20)},
    TargetCase{"CtrlPageUpToTheFirstShownRow", CursorAction::MovePageUp, true, kMiddle, rowTo(RowMove::To, 20)},
    TargetCase{"CtrlDownToTheLastShownRow", CursorAction::MoveDown, true, kMiddle, rowTo(RowMove::To, 29)},
    TargetCase{"CtrlPageDownToTheLastShownRow", CursorAction::MovePageDown, true, kMiddle, rowTo(RowMove::To, 29)},
    TargetCase{"CtrlDownStopsAtTheLastRowOfAShortResult", CursorAction::MoveDown, true, kShort,
               rowTo(RowMove::To, 2)},
    TargetCase{"CtrlHomeToTheFirstRow", CursorAction::MoveHome, true, kMiddle, rowTo(RowMove::To, 0)},
    TargetCase{"CtrlEndToTheLastRow", CursorAction::MoveEnd, true, kMiddle, rowTo(RowMove::To, 99)},
    // Columns
    TargetCase{"HomeToTheFirstColumn", CursorAction::MoveHome, false, kMiddle, columnTo(0)},
    TargetCase{"EndToTheLastColumn", CursorAction::MoveEnd, false, kMiddle, columnTo(5)},
    TargetCase{"HomeOnTheFirstColumnStillFinishesTheCell", CursorAction::MoveHome, false, with(kMiddle, 25, 0),
               columnTo(0)},
    TargetCase{"LeftOneColumn", CursorAction::MoveLeft, false, kMiddle, columnTo(1)},
    TargetCase{"RightOneColumn", CursorAction::MoveRight, false, kMiddle, columnTo(3)},
    TargetCase{"LeftOnTheFirstColumnStays", CursorAction::MoveLeft, false, with(kMiddle, 25, 0), {}},
    TargetCase{"RightOnTheLastColumnStays", CursorAction::MoveRight, false, with(kMiddle, 25, 5), {}},
    // Tab and Shift+Tab
    TargetCase{"TabToTheNextColumn", CursorAction::MoveNext, false, kMiddle, columnTo(3)},
    TargetCase{"TabPastTheLastColumnToTheNextRow", CursorAction::MoveNext, false, with(kMiddle, 25, 5),
               rowTo(RowMove::ByAppending, 1, 0)},
    TargetCase{"ShiftTabToThePreviousColumn", CursorAction::MovePrevious, false, kMiddle, columnTo(1)},
    TargetCase{"ShiftTabBeforeTheFirstColumnToThePreviousRow", CursorAction::MovePrevious, false,
               with(kMiddle, 25, 0), rowTo(RowMove::By, -1, 5)},
    TargetCase{"ShiftTabOnTheFirstCellToItsLastColumn", CursorAction::MovePrevious, false, with(kMiddle, 0, 0),
               columnTo(5)},
    // Nothing to move
    TargetCase{"AClosedQueryMovesNoRow", CursorAction::MoveDown, false, kClosed, {}},
    TargetCase{"AClosedQueryMovesNoColumn", CursorAction::MoveHome, false, kClosed, {}},
    TargetCase{"AClosedQueryTabsNowhere", CursorAction::MoveNext, false, kClosed, {}},
    TargetCase{"NoColumnsStillMovesTheRow", CursorAction::MoveDown, false, kNoColumns,
               rowTo(RowMove::ByAppending, 1)},
    TargetCase{"NoColumnsNoColumnMove", CursorAction::MoveEnd, false, kNoColumns, {}},
    TargetCase{"NoColumnsNoTab", CursorAction::MoveNext, false, kNoColumns, {}}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

} // namespace
