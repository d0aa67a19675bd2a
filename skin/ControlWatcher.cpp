/*
 * Tracks, per watched widget, whether the pointer or the focus makes it hot and whether its edit
 * box was flattened. It does this by filtering the widget's events and those of a combo box's
 * popup window. watch installs the filter, seeds the state from the widget's current condition and
 * links the popup; forget undoes all of this. The state lives in sets keyed by object pointer and
 * is pruned when an object is destroyed. The style reads it through isHot and isFlattened while
 * painting.
 */
#include "ControlWatcher.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

namespace skin {

ControlWatcher::ControlWatcher(QObject* parent)
    : QObject(parent)
{
}

void ControlWatcher::watch(QWidget* control)
{
    control->installEventFilter(this);
    // WA_Hover makes Qt repaint the widget as the pointer enters and leaves.
    control->setAttribute(Qt::WA_Hover);
    // By the time destroyed fires, only the QObject part remains, so the pointer is used solely as
    // a key to remove.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        underMouse_.remove(gone);
        focusLit_.remove(gone);
        popupRound_.remove(gone);
        flattened_.remove(gone);
    });
    // A widget watched while already under the pointer or focused is hot at once, without waiting
    // for Enter or FocusIn.
    if (control->underMouse())
        underMouse_.insert(control);
    if (control->hasFocus())
        focusLit_.insert(control);
    watchPopup(control);
}

void ControlWatcher::watchPopup(QWidget* control)
{
    auto* list = qobject_cast<QComboBox*>(control);
    if (!list)
        return;
    // The popup frame is made once per list and kept while the list lives.
    QWidget* popup = list->view()->window();
    // Only a popup with its own top-level window is tracked; a view inside the list's own window
    // is skipped.
    if (popup == list->window())
        return;
    popups_.insert(popup, control);
    popup->installEventFilter(this);
    connect(popup, &QObject::destroyed, this, [this](QObject* gone) { popups_.remove(gone); });
}

void ControlWatcher::forget(QWidget* control)
{
    control->removeEventFilter(this);
    // Passing nullptr drops every destroyed connection from control to this, including the pruning
    // lambda.
    disconnect(control, &QObject::destroyed, this, nullptr);
    underMouse_.remove(control);
    focusLit_.remove(control);
    flattened_.remove(control);
    popupRound_.remove(control);
    for (auto it = popups_.begin(); it != popups_.end();) {
        if (it.value() == control) {
            const_cast<QObject*>(it.key())->removeEventFilter(this);
            disconnect(it.key(), &QObject::destroyed, this, nullptr);
            it = popups_.erase(it);
        } else {
            ++it;
        }
    }
}

bool ControlWatcher::isHot(const QWidget* control) const
{
    return underMouse_.contains(control) || focusLit_.contains(control);
}

bool ControlWatcher::isFlattened(const QWidget* control) const
{
    return flattened_.contains(control);
}

bool ControlWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // Popup events are handled first and never reach the switch. Both paths return false, so every
    // event still reaches its object.
    if (const auto popup = popups_.constFind(watched); popup != popups_.constEnd()) {
        // Show marks the list as being in a popup round, so the window reactivation that follows
        // is not taken as a focus change. Hide rechecks the real pointer.
        if (event->type() == QEvent::Show)
            popupRound_.insert(popup.value());
        else if (event->type() == QEvent::Hide)
            leftUnseen(popup.value());
        return false;
    }
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        change(control, underMouse_, true);
        break;
    case QEvent::FocusIn:
        if (!throughPopup(control, static_cast<QFocusEvent*>(event)->reason()))
            change(control, focusLit_, true);
        break;
    case QEvent::Leave:
        left(control);
        break;
    case QEvent::FocusOut:
        if (!throughPopup(control, static_cast<QFocusEvent*>(event)->reason())) {
            change(control, focusLit_, false);
            leftUnseen(control);
        }
        break;
    case QEvent::Paint:
        // The edit is flattened just before its first paint, so the style already treats it as
        // flattened when drawing it.
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !flattened_.contains(edit))
            flatten(edit);
        break;
    default:
        break;
    }
    return false;
}

// A list dropping down takes the keyboard, or its window the activation, for a while; the focus
// stays with the list meanwhile, and coming back from there is no focus arriving.
bool ControlWatcher::throughPopup(QWidget* control, Qt::FocusReason reason)
{
    // Focus moving to or back from the popup itself.
    if (reason == Qt::PopupFocusReason)
        return true;
    // Reactivation of the window after the popup closed, still within the round Show began.
    if (reason == Qt::ActiveWindowFocusReason && popupRound_.contains(control))
        return true;
    // Any other focus change ends the popup round.
    popupRound_.remove(control);
    return false;
}

void ControlWatcher::left(QWidget* control)
{
    change(control, focusLit_, false);
    change(control, underMouse_, false);
}

void ControlWatcher::leftUnseen(QWidget* control)
{
    if (!underMouse_.contains(control))
        return; // the mouse never came: nothing to leave
    // Compares the live cursor position, mapped into the control, with its rectangle.
    if (!control->rect().contains(control->mapFromGlobal(QCursor::pos())))
        left(control);
}

void ControlWatcher::change(QWidget* control, QSet<const QObject*>& set, bool in)
{
    // No change means no repaint.
    if (set.contains(control) == in)
        return;
    if (in)
        set.insert(control);
    else
        set.remove(control);
    control->update();
}

void ControlWatcher::flatten(QLineEdit* edit)
{
    flattened_.insert(edit);
    // The box sizes itself to its font with the thin border's width instead of the sunken edge's.
    edit->resize(edit->width(), edit->height() - sunkenEdgeExtra);
    edit->update();
}

} // namespace skin
