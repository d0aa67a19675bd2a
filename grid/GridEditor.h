#pragma once

#include "CellEditor.h"

#include <QRect>

namespace db { class Field; }

namespace grid {

// The life of the cell editor over the grid's current cell: opened on request, its text
// committed into the field, closed again. The editor widget is made once and reused.
class GridEditor {
public:
    GridEditor(CellEditor::Host& host, QWidget& grid, QWidget& viewport);

    bool isOpen() const { return open_; }
    CellEditor* widget() const { return open_ ? editor_ : nullptr; } // nullptr while closed
    // The open editor holds typing not yet stored into the field.
    bool hasUnstoredText() const { return open_ && editor_->changed(); }
    bool hasFocus() const { return editor_ && editor_->hasFocus(); }
    int row() const { return row_; } // the query row it was opened on
    void setRow(int row) { row_ = row; }

    void open(const QRect& cell, Qt::Alignment alignment, const QString& text, int row);
    void place(const QRect& cell, Qt::Alignment alignment);
    // Shows the field's text again, with no change.
    void reload(const QString& text);
    // Stores unstored typing into the field (none: it is dropped). A refused conversion keeps
    // the text in the editor and the error travels on.
    void commitData(db::Field* field);
    // Closes the editor, its typing with it; the focus it had goes to the grid.
    void closeEditor();
    void setFont(const QFont& font);

private:
    CellEditor::Host& host_;
    QWidget& grid_;
    QWidget& viewport_;
    CellEditor* editor_ = nullptr;
    bool open_ = false;
    int row_ = -1;
};

} // namespace grid
