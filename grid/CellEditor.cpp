#include "CellEditor.h"

#include "GridKeys.h"
#include "base/ErrorDisplay.h"

#include <QApplication>
#include <QKeyEvent>

namespace grid {

CellEditor::CellEditor(Host& host, QWidget* parent)
    : QLineEdit(parent)
    , host_(host)
{
    setFrame(false);
    // Every change comes through the keyboard so the host sees it first.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
}

void CellEditor::load(const QString& text)
{
    setText(text);
    selectAll();
    changed_ = false;
}

template <class Deliver>
void CellEditor::offerChange(Deliver deliver, bool typed)
{
    const QString before = text();
    const int cursor = cursorPosition();
    const int selectionStart = this->selectionStart();
    const int selectionLength = selectionEnd() - selectionStart;

    deliver();
    // A typed character is a change even when it replaces a selection with the same text.
    if (text() == before && !typed)
        return;

    // Take the change back until the host has agreed to it.
    const QString after = text();
    const int afterCursor = cursorPosition();
    setText(before);
    if (selectionLength > 0)
        setSelection(selectionStart, selectionLength);
    else
        setCursorPosition(cursor);
    if (!host_.beginChange(after))
        return;
    setText(after);
    setCursorPosition(afterCursor);
    changed_ = true;
}

void CellEditor::keyPressEvent(QKeyEvent* event)
{
    base::ErrorDisplay::guard([&] {
        if (host_.editorKey(event))
            return;
        const bool character = GridKeys::isTypedCharacter(*event);
        if (character) {
            for (QChar c : event->text()) {
                if (!host_.acceptsCharacter(c)) {
                    QApplication::beep();
                    return;
                }
            }
        }
        offerChange([&] { QLineEdit::keyPressEvent(event); }, character);
    });
    // Keys the editor has no use for stay with it: they do not reach the grid twice. Nor does a
    // key whose handling ended in an error.
    event->accept();
}

void CellEditor::inputMethodEvent(QInputMethodEvent* event)
{
    base::ErrorDisplay::guard([&] {
        for (QChar c : event->commitString()) {
            if (!host_.acceptsCharacter(c)) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
        offerChange([&] { QLineEdit::inputMethodEvent(event); }, !event->commitString().isEmpty());
    });
}

void CellEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    base::ErrorDisplay::guard([&] { host_.editorFocusOut(event); });
}

} // namespace grid
