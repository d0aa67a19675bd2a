#pragma once

namespace grid {

// Where a key moves the current cell. With Control, Up and PgUp go to the first shown row,
// Down and PgDn to the last shown row, Home and End to the query's first and last row.
enum class CursorAction {
    MoveUp,
    MoveDown,
    MoveLeft,
    MoveRight,
    MoveHome,
    MoveEnd,
    MovePageUp,
    MovePageDown,
    MoveNext,     // Tab: the next cell, on to the next row
    MovePrevious, // Shift+Tab: the previous cell, back to the previous row
};

} // namespace grid
