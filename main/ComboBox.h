#pragma once

#include <QComboBox>

namespace window {

class EntryModel;

// A drop-down list with an edit part. Entries stay in the order they were appended. Typing
// completes the key from the entries: the text before the highlighted part plus the character
// typed is matched, letter case ignored, against the beginnings of the entries from the first
// on; the first that fits is selected and its rest shown highlighted. Backspace completes nothing.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Appends an entry at the end; the edit part keeps its text.
    void appendEntry(const QString& text);
    // Appends the entries at the end in their order, as one change of the list.
    void appendEntries(const QStringList& texts);
    // Asks for an entry to be selected, only when the selection differs; an index with no
    // entry selects nothing and raises nothing.
    void setItemIndex(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool complete(const QString& typed);

    EntryModel* entries_;
};

} // namespace window
