#pragma once

#include <QLineEdit>

namespace grid {

// The in-place editor over the grid's current cell. Every change of its text is first offered to
// the host, which may refuse it; keys that move or finish belong to the host.
class CellEditor : public QLineEdit {
    Q_OBJECT
public:
    class Host {
    public:
        virtual ~Host() = default;
        // A key of the grid's own (moving, finishing, cancelling); true when the host took it.
        virtual bool editorKey(QKeyEvent* event) = 0;
        // A typed character the column accepts at all; a refused one beeps.
        virtual bool acceptsCharacter(QChar character) = 0;
        // Asked before the text becomes `text`; false drops the change.
        virtual bool beginChange(const QString& text) = 0;
        virtual void editorFocusOut(QFocusEvent* event) = 0;
    };

    CellEditor(Host& host, QWidget* parent);

    // Shows a cell's text, all selected, with no change.
    void load(const QString& text);
    // The text differs from what was loaded or stored last (it has not been stored yet).
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    template <class Deliver> void offerChange(Deliver deliver, bool typed);

    Host& host_;
    bool changed_ = false;
};

} // namespace grid
