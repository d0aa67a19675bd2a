/*
 * Ties the scroll area to the query's current row. follow() shifts the geometry at once and marks
 * the rest stale, and a single-shot timer then updates the scroll bars and the editor's place and
 * repaints. showMoves() and followNow() do this at once.
 */
#include "RowFollower.h"

#include "GridData.h"
#include "GridGeometry.h"

#include "db/Query.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>

namespace grid {

namespace {

// A walk's moves repaint at most this often: about a screen's frame.
constexpr std::chrono::milliseconds kFramePace{16};

} // namespace

RowFollower::RowFollower(QAbstractScrollArea& view, GridGeometry& geometry, const GridData& data,
                         std::function<void()> placeEditor)
    : view_(view)
    , geometry_(geometry)
    , data_(data)
    , placeEditor_(std::move(placeEditor))
{
    // Because the timer is single-shot and follow() starts it only when it is idle, a burst of
    // moves gets one catch-up per interval.
    pace_.setSingleShot(true);
    pace_.setInterval(kFramePace);
    QObject::connect(&pace_, &QTimer::timeout, &view_, [this] {
        bringUpToDate();
        view_.viewport()->update();
    });
}

void RowFollower::follow()
{
    geometry_.followRow(data_.currentRow(), data_.shownRowCount());
    stale_ = true;
    // A running timer is left alone, so further moves do not push the catch-up back.
    if (!pace_.isActive())
        pace_.start();
}

void RowFollower::bringUpToDate()
{
    if (!stale_)
        return;
    stale_ = false;
    updateScrollBars();
    placeEditor_();
}

void RowFollower::showMoves()
{
    if (!stale_)
        return;
    bringUpToDate();
    view_.viewport()->update();
}

void RowFollower::followNow()
{
    follow();
    showMoves();
}

void RowFollower::updateScrollBars()
{
    // While this is set, syncingBars() reports that the bar values are coming from here and not
    // from the user.
    syncingBars_ = true;
    QScrollBar* v = view_.verticalScrollBar();
    v->setRange(0, std::max(0, data_.rowCount() - 1));
    v->setPageStep(geometry_.fullRows());
    v->setValue(data_.currentRow());
    QScrollBar* h = view_.horizontalScrollBar();
    const int overflow = std::max(0, geometry_.totalWidth() - view_.viewport()->width());
    // For example, a total width of 900 in a 600-wide viewport gives an overflow of 300, so an
    // offset of 400 is pulled back to 300.
    geometry_.setXOffset(std::clamp(geometry_.xOffset(), 0, overflow));
    h->setRange(0, overflow);
    h->setPageStep(view_.viewport()->width());
    h->setSingleStep(20);
    h->setValue(geometry_.xOffset());
    syncingBars_ = false;
}

} // namespace grid
