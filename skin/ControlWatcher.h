#pragma once

#include <QObject>
#include <QHash>
#include <QSet>

class QLineEdit;
class QWidget;

namespace skin {

// Follows the events of the controls the skin has taken over. A control is hot while the mouse
// is over it; it also turns hot when it gets the keyboard focus and stays so until the mouse
// leaves it or the focus goes. A list's popup holds the pointer while it is open, and no Leave
// follows it: when the popup closes and when the focus goes, the real pointer decides. Every change of state repaints it. An edit box is flattened the
// first time it is painted: it trades its sunken edge for a thin border and gets two pixels
// lower, keeping its top.
class ControlWatcher : public QObject {
    Q_OBJECT

public:
    explicit ControlWatcher(QObject* parent = nullptr);

    void watch(QWidget* control);
    void forget(QWidget* control);

    bool isHot(const QWidget* control) const;
    bool isFlattened(const QWidget* control) const;

    // What the sunken edge takes beyond the thin border, top and bottom together.
    static constexpr int sunkenEdgeExtra = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(QWidget* control, QSet<const QObject*>& set, bool in);
    bool throughPopup(QWidget* control, Qt::FocusReason reason);
    void left(QWidget* control);
    void leftUnseen(QWidget* control); // the mouse went while something else held it
    void watchPopup(QWidget* control);
    void flatten(QLineEdit* edit);

    QSet<const QObject*> underMouse_;
    QSet<const QObject*> focusLit_;  // hot since the focus came, until the mouse leaves or it goes
    QSet<const QObject*> flattened_;
    QHash<const QObject*, QWidget*> popups_; // a list's popup, to the list
    QSet<const QObject*> popupRound_; // lists whose popup opened, until the focus really moves
};

} // namespace skin
