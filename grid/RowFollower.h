#pragma once

#include <QTimer>

#include <functional>

class QAbstractScrollArea;

namespace grid {

class GridData;
class GridGeometry;

// Keeps the grid's view with its query's current row. A walk over the query (the batch list's
// fill, a report's preparation) moves the current row at every record, so a move only shifts
// the shown rows; the scroll bars, the editor's place and the picture catch up at the next paint,
// at most about once a frame, or at once after the user's own key or click.
class RowFollower {
public:
    // `placeEditor` puts an open cell editor over the current cell.
    RowFollower(QAbstractScrollArea& view, GridGeometry& geometry, const GridData& data,
                std::function<void()> placeEditor);

    void follow();          // the current row moved
    void bringUpToDate();   // before painting
    void showMoves();       // brought up to date and repainted now, if anything lags
    void followNow();       // for size and font changes
    void updateScrollBars();
    bool syncingBars() const { return syncingBars_; } // the grid itself is setting the bars

private:
    QAbstractScrollArea& view_;
    GridGeometry& geometry_;
    const GridData& data_;
    std::function<void()> placeEditor_;
    QTimer pace_;
    bool stale_ = false; // the scroll bars and the editor's place lag behind the current row
    bool syncingBars_ = false;
};

} // namespace grid
