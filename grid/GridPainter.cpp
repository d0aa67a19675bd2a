/*
 * Draws the grid from GridGeometry and GridData, in order: background, title row, the shown query
 * rows, then a drop marker while a title is dragged. Cells wholly outside the viewport
 * horizontally are skipped. The current cell is highlighted only while the grid has focus, and its
 * text is left undrawn while the editor is open over it.
 */
#include "GridPainter.h"

#include "GridData.h"
#include "GridGeometry.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace grid {

void GridPainter::paint(QPainter& p, const QRect& area, const QPalette& pal, const State& state) const
{
    p.fillRect(area, pal.color(QPalette::Base));
    // With no columns only the background is drawn, even when the query is open.
    if (geometry_.columnCount() == 0)
        return;
    // An invalid title colour falls back to the palette's button colour.
    paintTitles(p, area, pal, state.titleColor.isValid() ? state.titleColor : pal.color(QPalette::Button));
    paintRows(p, area, pal, state);
    if (state.dropIndex >= 0) {
        const int x = geometry_.columnLeft(state.dropIndex) - geometry_.xOffset();
        // A three-pixel bar is drawn on the gap's left edge. A dropIndex of columnCount() marks
        // the right end of the last column.
        p.fillRect(QRect(x - 1, 0, 3, area.height()), pal.color(QPalette::Highlight));
    }
}

void GridPainter::paintTitles(QPainter& p, const QRect& area, const QPalette& pal, const QColor& color) const
{
    // Titles left-aligned on the title colour, each with a raised edge.
    const QColor lines = pal.color(QPalette::Mid);
    const int margin = GridGeometry::kTextMargin;
    for (int i = 0; i < geometry_.columnCount(); ++i) {
        const QRect cell = geometry_.cellRect(-1, i);
        // cellRect is already shifted by the horizontal offset, so this test compares viewport
        // pixels.
        if (cell.right() < 0 || cell.left() > area.right())
            continue;
        p.fillRect(cell, color);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.setPen(lines);
        // The lines are drawn one pixel right of and below the cell, in the pixel that cellRect
        // leaves out of the width and height.
        p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
        p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        const QString& name = geometry_.columns()[size_t(i)].stored.fieldName;
        db::Field* f = data_.field(name);
        // The query's own spelling of the field name is shown when the field exists; otherwise the
        // stored name is shown.
        const QString text = f ? GridData::fromUtf8(f->fieldName()) : name;
        p.save();
        p.setClipRect(cell);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(cell.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p.restore();
    }
}

void GridPainter::paintRows(QPainter& p, const QRect& area, const QPalette& pal, const State& state) const
{
    const QColor lines = pal.color(QPalette::Mid);
    const int margin = GridGeometry::kTextMargin;
    const int pitch = geometry_.rowPitch();
    const int top = geometry_.top();
    const int current = data_.currentRow();
    // Rows that cover the area below the title, rounding up for a partly visible last row, capped
    // by the rows left from top. For example, area 200 px and pitch 20 give (200-20+19)/20 = 9
    // rows.
    const int shown = std::min(data_.shownRowCount() - top, (area.height() - geometry_.titlePitch() + pitch - 1) / pitch);
    const int columns = geometry_.columnCount();
    std::vector<db::Field*> fields(static_cast<size_t>(columns));
    std::vector<Qt::Alignment> aligns(static_cast<size_t>(columns));
    // Fields and alignments are looked up once per column rather than once per cell.
    for (int i = 0; i < columns; ++i) {
        fields[size_t(i)] = data_.field(geometry_.columns()[size_t(i)].stored.fieldName);
        aligns[size_t(i)] = GridData::alignment(fields[size_t(i)]);
    }
    for (int s = 0; s < shown; ++s) {
        const int row = top + s;
        for (int i = 0; i < columns; ++i) {
            const QRect cell = geometry_.cellRect(s, i);
            if (cell.right() < 0 || cell.left() > area.right())
                continue;
            p.setPen(lines);
            p.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            p.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
            const bool atCursor = row == current && i == state.currentColumn;
            // The open editor covers this cell, so its text and highlight are skipped. Its grid
            // lines are already drawn.
            if (atCursor && state.editorOpen)
                continue;
            const bool highlighted = atCursor && state.focused;
            const QString text = data_.text(row, fields[size_t(i)]);
            if (highlighted)
                p.fillRect(cell, pal.color(QPalette::Highlight));
            p.save();
            p.setClipRect(cell);
            p.setPen(pal.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(cell.adjusted(margin, 0, -margin, 0), aligns[size_t(i)] | Qt::AlignVCenter | Qt::TextSingleLine, text);
            if (highlighted) {
                QPen dotted(pal.color(QPalette::HighlightedText));
                dotted.setStyle(Qt::DotLine);
                p.setPen(dotted);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            p.restore();
        }
    }
}

} // namespace grid
