/*
 * Holds the shown columns with their widths, the first shown row and the horizontal offset, and
 * maps pixel positions to columns and cells. Each column takes its width plus a one-pixel grid
 * line, so left edges are running sums. followRow and showColumn move the view just enough to keep
 * the current cell visible, and the row pitch stays cached until fontChanged().
 */
#include "GridGeometry.h"

#include "GridData.h"

#include "db/Field.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace grid {

namespace {

constexpr int kResizeGrip = 3; // how near a title's right edge a drag resizes

} // namespace

GridGeometry::GridGeometry(const QAbstractScrollArea& view)
    : view_(view)
{
}

void GridGeometry::setColumns(const std::vector<GridColumn>& stored)
{
    columns_.clear();
    for (const GridColumn& c : stored)
        columns_.push_back({c, std::nullopt, kDefaultColumnWidth});
    // A new column list scrolls back to the left edge, and dragged widths from the old list go
    // with it.
    xOffset_ = 0;
}

void GridGeometry::layoutColumns(const std::function<db::Field*(int column)>& fieldOf)
{
    const QFontMetrics metrics(view_.font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < columnCount(); ++i) {
        Column& c = columns_[size_t(i)];
        if (c.userWidth) {
            c.width = *c.userWidth;
        } else if (c.stored.width) {
            c.width = *c.stored.width;
        } else if (db::Field* f = fieldOf(i)) {
            const int title = metrics.horizontalAdvance(GridData::fromUtf8(f->fieldName())) + 2 * kTextMargin;
            // Display width is priced per digit zero. For example, displayWidth 10 at 7 px per
            // digit gives 74 px, unless the title plus margins is wider.
            c.width = std::max(f->displayWidth() * digit + 2 * kTextMargin, title);
        } else {
            c.width = kDefaultColumnWidth;
        }
    }
}

int GridGeometry::rowPitch() const
{
    // Measured once per font: a walk over the query asks for it at every row.
    if (rowPitch_ == 0)
        rowPitch_ = QFontMetrics(view_.font()).height() + 3;
    return rowPitch_;
}

int GridGeometry::fullRows() const
{
    // Integer division drops a partly shown row. At least 1 is returned even when the viewport is
    // shorter than the title row.
    return std::max(1, (view_.viewport()->height() - titlePitch()) / rowPitch());
}

int GridGeometry::columnLeft(int column) const
{
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += columns_[size_t(i)].width + 1;
    return x;
}

int GridGeometry::columnAt(int viewportX) const
{
    const int x = viewportX + xOffset_;
    int left = 0;
    for (int i = 0; i < columnCount(); ++i) {
        const int right = left + columns_[size_t(i)].width + 1;
        if (x >= left && x < right)
            return i;
        left = right;
    }
    return -1;
}

int GridGeometry::resizeEdgeAt(int viewportX) const
{
    const int x = viewportX + xOffset_;
    for (int i = 0; i < columnCount(); ++i) {
        const int edge = columnLeft(i) + columns_[size_t(i)].width;
        if (std::abs(x - edge) <= kResizeGrip)
            return i;
    }
    return -1;
}

int GridGeometry::gapNearest(int viewportX) const
{
    const int x = viewportX + xOffset_;
    int best = 0;
    // Candidates run up to columnCount() inclusive, so a title can go after the last column. On
    // ties the lower gap is kept.
    for (int i = 0; i <= columnCount(); ++i)
        if (std::abs(columnLeft(i) - x) < std::abs(columnLeft(best) - x))
            best = i;
    return best;
}

QRect GridGeometry::cellRect(int shownRow, int column) const
{
    const int x = columnLeft(column) - xOffset_;
    const int y = shownRow < 0 ? 0 : titlePitch() + shownRow * rowPitch();
    // One pixel less than the pitch leaves room for the grid line drawn below the cell.
    const int h = (shownRow < 0 ? titlePitch() : rowPitch()) - 1;
    return QRect(x, y, columns_[size_t(column)].width, h);
}

void GridGeometry::followRow(int current, int shownRowCount)
{
    const int full = fullRows();
    if (current < top_)
        top_ = current;
    else if (current >= top_ + full)
        top_ = current - full + 1;
    // The clamp keeps the last page filled. With 20 shown rows and 8 full rows, top stays within
    // 0..12.
    top_ = std::clamp(top_, 0, std::max(0, shownRowCount - full));
}

void GridGeometry::showColumn(int column)
{
    if (columns_.empty())
        return;
    const int left = columnLeft(column);
    const int right = left + columns_[size_t(column)].width;
    const int width = view_.viewport()->width();
    if (left < xOffset_)
        xOffset_ = left;
    else if (right > xOffset_ + width)
        xOffset_ = std::min(left, right - width);
}

void GridGeometry::resizeColumn(int column, int width)
{
    Column& c = columns_[size_t(column)];
    c.userWidth = std::max(1, width);
    c.width = *c.userWidth;
}

int GridGeometry::moveColumn(int from, int to, int current)
{
    const Column moved = columns_[size_t(from)];
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, moved);
    // For example, moving column 1 to 3 with current column 2 returns 1, because the columns after
    // 1 shift left.
    if (current == from)
        return to;
    if (from < current && to >= current)
        return current - 1;
    if (from > current && to <= current)
        return current + 1;
    return current;
}

} // namespace grid
