#pragma once

#include "GridColumn.h"

#include <QRect>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace db { class Field; }

namespace grid {

// Where things are in the grid's viewport: the columns as shown (order and widths), the rows'
// pitch, the first shown row and the horizontal offset.
class GridGeometry {
public:
    static constexpr int kDefaultColumnWidth = 64; // a column whose field is missing
    static constexpr int kTextMargin = 2;          // between a cell's edge and its text

    // A column as shown: its stored setting, a width the user dragged, the width in use.
    struct Column {
        GridColumn stored;
        std::optional<int> userWidth;
        int width = kDefaultColumnWidth;
    };

    explicit GridGeometry(const QAbstractScrollArea& view);

    const std::vector<Column>& columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }
    void setColumns(const std::vector<GridColumn>& stored);
    // Works out the widths: a dragged width, else the stored one, else the field's display width
    // in digits (at least its title), else the default.
    void layoutColumns(const std::function<db::Field*(int column)>& fieldOf);

    int top() const { return top_; } // the query row shown first
    void setTop(int top) { top_ = top; }
    int xOffset() const { return xOffset_; } // pixels scrolled to the right
    void setXOffset(int offset) { xOffset_ = offset; }

    int rowPitch() const; // text, margin, line; kept until the font changes
    void fontChanged() { rowPitch_ = 0; }
    int titlePitch() const { return rowPitch(); }
    int fullRows() const; // rows that fit wholly below the title row
    int columnLeft(int column) const;
    int totalWidth() const { return columnLeft(columnCount()); }
    int columnAt(int viewportX) const;     // -1 outside every column
    int resizeEdgeAt(int viewportX) const; // the column whose right edge lies under x, or -1
    int gapNearest(int viewportX) const;   // 0..columnCount(): where a dragged title would go
    // A cell in viewport coordinates; shownRow counts from the first shown row, -1 is the title.
    QRect cellRect(int shownRow, int column) const;

    // Keeps `current` in view, moving the shown rows no further than needed.
    void followRow(int current, int shownRowCount);
    // Scrolls sideways just enough to show the column.
    void showColumn(int column);
    void resizeColumn(int column, int width);
    // Moves a column to another place; returns where the column `current` is afterwards.
    int moveColumn(int from, int to, int current);

private:
    const QAbstractScrollArea& view_;
    std::vector<Column> columns_;
    int top_ = 0;
    int xOffset_ = 0;
    mutable int rowPitch_ = 0; // 0: not measured for the current font
};

} // namespace grid
