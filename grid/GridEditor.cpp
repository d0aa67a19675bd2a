#include "GridEditor.h"

#include "db/Field.h"

namespace grid {

GridEditor::GridEditor(CellEditor::Host& host, QWidget& grid, QWidget& viewport)
    : host_(host)
    , grid_(grid)
    , viewport_(viewport)
{
}

void GridEditor::open(const QRect& cell, Qt::Alignment alignment, const QString& text, int row)
{
    if (!editor_) {
        editor_ = new CellEditor(host_, &viewport_);
        editor_->setFont(grid_.font());
    }
    open_ = true;
    row_ = row;
    place(cell, alignment);
    editor_->load(text);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void GridEditor::place(const QRect& cell, Qt::Alignment alignment)
{
    editor_->setGeometry(cell.adjusted(1, 1, 0, 0));
    editor_->setAlignment(alignment | Qt::AlignVCenter);
}

void GridEditor::reload(const QString& text)
{
    editor_->load(text);
}

void GridEditor::commitData(db::Field* field)
{
    if (!hasUnstoredText())
        return;
    if (field)
        field->setAsText(editor_->text().toStdString());
    editor_->setChanged(false);
}

void GridEditor::closeEditor()
{
    if (!open_)
        return;
    open_ = false;
    editor_->setChanged(false);
    // Also while another window (the deletion's question) is active: the window's focus must
    // not stay on a hidden editor, or it goes nowhere when the window is back.
    if (editor_->hasFocus() || grid_.window()->focusWidget() == editor_)
        grid_.setFocus(Qt::OtherFocusReason);
    editor_->hide();
}

void GridEditor::setFont(const QFont& font)
{
    if (editor_)
        editor_->setFont(font);
}

} // namespace grid
