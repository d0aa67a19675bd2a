#include "ComboBox.h"

#include "EntryModel.h"

#include "grid/GridKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace window {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
    , entries_(new EntryModel(this))
{
    setModel(entries_);
    setEditable(true);
    // Completion is our own: from the first entry on, keeping what was typed as typed.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

void ComboBox::appendEntry(const QString& text)
{
    appendEntries({text});
}

void ComboBox::appendEntries(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    const QString edit = currentText();
    const int selected = currentIndex();
    entries_->append(texts);
    // An empty list selects its first entry by itself; the edit part keeps its text instead.
    if (currentIndex() != selected) {
        setCurrentIndex(selected);
        setEditText(edit);
    }
}

void ComboBox::setItemIndex(int index)
{
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void ComboBox::keyPressEvent(QKeyEvent* event)
{
    if (grid::GridKeys::isTypedCharacter(*event) && complete(event->text())) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool ComboBox::complete(const QString& typed)
{
    QLineEdit* edit = lineEdit();
    if (!edit || edit->isReadOnly())
        return false;
    const QString text = edit->text();
    const QString search = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + typed;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (!entry.startsWith(search, Qt::CaseInsensitive))
            continue;
        setCurrentIndex(i);
        const QString shown = search + entry.mid(search.size());
        edit->setText(shown);
        // The caret stays after the typed text; the rest is highlighted for the next key.
        edit->setSelection(shown.size(), search.size() - shown.size());
        return true;
    }
    return false;
}

} // namespace window
