/*
 * Maps a cursor action and the grid's present position to a target with an optional row step and
 * an optional column. It reads only the From snapshot, so the same input always gives the same
 * target. Small helpers build row-only and column-only targets, and tab handles Tab and Shift+Tab
 * as they wrap across rows.
 */
#include "CursorTarget.h"

#include <algorithm>

namespace grid {

namespace {

using RowMove = RowEditing::RowMove;

CursorTarget toRow(RowMove how, int amount)
{
    return CursorTarget{CursorTarget::RowStep{how, amount}, std::nullopt};
}

CursorTarget toColumn(int column)
{
    return CursorTarget{std::nullopt, column};
}

CursorTarget tab(bool forward, const CursorTarget::From& from)
{
    const int last = from.columnCount - 1;
    if (forward) {
        if (from.column < last)
            return toColumn(from.column + 1);
        // Past the last column, Tab steps one row as ByAppending and also lands on column 0, so
        // the row step and the column come together.
        return CursorTarget{CursorTarget::RowStep{RowMove::ByAppending, 1}, 0};
    }
    if (from.column > 0)
        return toColumn(from.column - 1);
    if (from.row > 0)
        return CursorTarget{CursorTarget::RowStep{RowMove::By, -1}, last};
    // On the first row, Shift+Tab from the first column wraps to the last column of the same row,
    // with no row step.
    return toColumn(last);
}

} // namespace

CursorTarget CursorTarget::of(CursorAction action, bool control, const From& from)
{
    // A closed query moves nowhere; a grid without columns moves only its row.
    if (!from.active)
        return {};
    // Home and End on a grid without columns give an empty target rather than column 0 or -1.
    const auto column = [&](int index) { return from.columnCount > 0 ? toColumn(index) : CursorTarget{}; };
    // The last wholly shown row, clipped to the query's last row. With top 10, fullRows 5 and 12
    // rows it is min(14, 11) = 11; with no rows it is 0.
    const int lastShown = std::min(from.top + from.fullRows - 1, std::max(0, from.rowCount - 1));
    const int lastColumn = from.columnCount - 1;
    switch (action) {
    case CursorAction::MoveUp:
        return control ? toRow(RowMove::To, from.top) : toRow(RowMove::By, -1);
    case CursorAction::MoveDown:
        return control ? toRow(RowMove::To, lastShown) : toRow(RowMove::ByAppending, 1);
    case CursorAction::MovePageUp:
        return control ? toRow(RowMove::To, from.top) : toRow(RowMove::By, -from.fullRows);
    case CursorAction::MovePageDown:
        return control ? toRow(RowMove::To, lastShown) : toRow(RowMove::By, from.fullRows);
    case CursorAction::MoveHome:
        return control ? toRow(RowMove::To, 0) : column(0);
    case CursorAction::MoveEnd:
        return control ? toRow(RowMove::To, std::max(0, from.rowCount - 1)) : column(lastColumn);
    case CursorAction::MoveLeft:
        // Left on the first column and Right on the last give an empty target, so they do not wrap
        // to another row.
        return from.column > 0 ? toColumn(from.column - 1) : CursorTarget{};
    case CursorAction::MoveRight:
        return from.column < lastColumn ? toColumn(from.column + 1) : CursorTarget{};
    case CursorAction::MoveNext:
        return from.columnCount > 0 ? tab(true, from) : CursorTarget{};
    case CursorAction::MovePrevious:
        return from.columnCount > 0 ? tab(false, from) : CursorTarget{};
    }
    return {};
}

} // namespace grid
