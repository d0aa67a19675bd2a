/*
 * Turns presses, moves and releases on the title row into either a column resize or a column move;
 * press decides which by asking the geometry whether the pointer is on a resize edge. A resize
 * sets the width on every move, from the width and x taken at the press. A move waits in
 * MovePending until the pointer has travelled the platform's drag distance, then follows the
 * nearest gap, and only release reports it. Release always returns the state to None.
 */
#include "ColumnDrag.h"

#include "GridGeometry.h"

#include <QApplication>

#include <cstdlib>

namespace grid {

bool ColumnDrag::resizeEdgeAt(QPoint pos) const
{
    return pos.y() < geometry_.titlePitch() && geometry_.resizeEdgeAt(pos.x()) >= 0;
}

int ColumnDrag::dropIndex() const
{
    return state_ == State::Move ? dropIndex_ : -1;
}

bool ColumnDrag::press(QPoint pos)
{
    if (pos.y() >= geometry_.titlePitch())
        return false;
    const int edge = geometry_.resizeEdgeAt(pos.x());
    if (edge >= 0) {
        state_ = State::Resize;
        column_ = edge;
        startX_ = pos.x();
        startWidth_ = geometry_.columns()[size_t(edge)].width;
        return true;
    }
    const int index = geometry_.columnAt(pos.x());
    if (index >= 0) {
        state_ = State::MovePending;
        column_ = index;
        startX_ = pos.x();
    }
    // A press on the title row is claimed even between titles, so the grid does not treat it as a
    // cell click.
    return true;
}

bool ColumnDrag::move(QPoint pos)
{
    switch (state_) {
    case State::None:
        return false;
    case State::Resize:
        geometry_.resizeColumn(column_, startWidth_ + pos.x() - startX_);
        return true;
    case State::MovePending:
        if (std::abs(pos.x() - startX_) < QApplication::startDragDistance())
            return false;
        state_ = State::Move;
        [[fallthrough]];
    case State::Move:
        dropIndex_ = geometry_.gapNearest(pos.x());
        return false;
    }
    return false;
}

std::optional<std::pair<int, int>> ColumnDrag::release()
{
    std::optional<std::pair<int, int>> moved;
    if (state_ == State::Move && dropIndex_ >= 0) {
        // A gap lies before the column of the same index, so a gap right of the dragged column is
        // one past its new place. Dragging column 1 to gap 3 ends at 2, while gaps 1 and 2 give no
        // move.
        const int to = dropIndex_ > column_ ? dropIndex_ - 1 : dropIndex_;
        if (to != column_)
            moved = std::make_pair(column_, to);
    }
    state_ = State::None;
    column_ = -1;
    dropIndex_ = -1;
    return moved;
}

} // namespace grid
