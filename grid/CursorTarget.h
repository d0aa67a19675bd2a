#pragma once

#include "CursorAction.h"
#include "RowEditing.h"

#include <optional>

namespace grid {

// Where a cursor action takes the current cell, worked out from where it is now and what is
// shown; the grid then makes the move. A row move comes first, then the column is set.
struct CursorTarget {
    // The grid as the action finds it.
    struct From {
        bool active = false; // the query is open
        int row = 0;         // the query's current row
        int column = 0;
        int top = 0;         // the first shown row
        int fullRows = 1;    // rows that fit wholly
        int rowCount = 0;
        int columnCount = 0;
    };
    struct RowStep {
        RowEditing::RowMove how;
        int amount;
        friend bool operator==(const RowStep&, const RowStep&) = default;
    };

    std::optional<RowStep> row;  // none: the row stays and its editing goes on
    std::optional<int> column;   // none: the column stays

    bool moves() const { return row || column; }
    friend bool operator==(const CursorTarget&, const CursorTarget&) = default;

    // With Control, Up and PgUp go to the first shown row, Down and PgDn to the last shown row,
    // Home and End to the first and last row. Tab past the last column goes on to the first of
    // the next row (appending at the end); Shift+Tab before the first to the last of the
    // previous row, or stays on the first row, finishing the cell.
    static CursorTarget of(CursorAction action, bool control, const From& from);
};

} // namespace grid
