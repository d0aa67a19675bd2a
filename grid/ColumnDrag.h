#pragma once

#include <QPoint>

#include <optional>
#include <utility>

namespace grid {

class GridGeometry;

// A drag on the title row: near a title's right edge it resizes that column, elsewhere on a
// title it moves the column to the gap nearest the pointer once the pointer has gone far enough.
class ColumnDrag {
public:
    explicit ColumnDrag(GridGeometry& geometry) : geometry_(geometry) {}

    // A press on the title row; false when the press is not on a title.
    bool press(QPoint pos);
    // The pointer moved while pressed; true when a column's width changed.
    bool move(QPoint pos);
    // Ends the drag; a column that was moved gives its place before and after.
    std::optional<std::pair<int, int>> release();

    bool isActive() const { return state_ != State::None; }
    bool resizeEdgeAt(QPoint pos) const; // over a title's right edge
    int dropIndex() const; // the gap a moved title would go to; -1 while no title is moved

private:
    enum class State { None, Resize, MovePending, Move };

    GridGeometry& geometry_;
    State state_ = State::None;
    int column_ = -1;
    int startX_ = 0;
    int startWidth_ = 0;
    int dropIndex_ = -1;
};

} // namespace grid
