#pragma once

#include <QColor>

class QPainter;
class QPalette;
class QRect;

namespace grid {

class GridData;
class GridGeometry;

// Draws the grid's viewport: the title row, then only the shown data rows, the current cell
// highlighted while the grid has the focus, and where a dragged title would drop.
class GridPainter {
public:
    struct State {
        QColor titleColor;
        bool focused = false;
        int currentColumn = 0;
        bool editorOpen = false; // the editor covers the current cell
        int dropIndex = -1;      // the gap a dragged title would go to; -1 none
    };

    GridPainter(const GridGeometry& geometry, const GridData& data) : geometry_(geometry), data_(data) {}

    // `area` is the viewport's rectangle, `palette` the grid's.
    void paint(QPainter& p, const QRect& area, const QPalette& palette, const State& state) const;

private:
    void paintTitles(QPainter& p, const QRect& area, const QPalette& pal, const QColor& color) const;
    void paintRows(QPainter& p, const QRect& area, const QPalette& pal, const State& state) const;

    const GridGeometry& geometry_;
    const GridData& data_;
};

} // namespace grid
