#include "ControlWatcher.h"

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
    control->setAttribute(Qt::WA_Hover);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        underMouse_.remove(gone);
        focusLit_.remove(gone);
        flattened_.remove(gone);
    });
    if (control->underMouse())
        underMouse_.insert(control);
    if (control->hasFocus())
        focusLit_.insert(control);
}

void ControlWatcher::forget(QWidget* control)
{
    control->removeEventFilter(this);
    disconnect(control, &QObject::destroyed, this, nullptr);
    underMouse_.remove(control);
    focusLit_.remove(control);
    flattened_.remove(control);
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
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        change(control, underMouse_, true);
        break;
    case QEvent::FocusIn:
        change(control, focusLit_, true);
        break;
    case QEvent::Leave:
        change(control, focusLit_, false);
        change(control, underMouse_, false);
        break;
    case QEvent::FocusOut:
        // A list dropping down takes the keyboard for a while; the focus stays where it was.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            change(control, focusLit_, false);
        break;
    case QEvent::Paint:
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !flattened_.contains(edit))
            flatten(edit);
        break;
    default:
        break;
    }
    return false;
}

void ControlWatcher::change(QWidget* control, QSet<const QObject*>& set, bool in)
{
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
