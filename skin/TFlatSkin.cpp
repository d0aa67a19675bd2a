/*
 * Decides which widgets get this skin's single `FlatStyle` and hands them back later.
 * `setActive(true)` and `loaded` both go through `takeOverForm`. It walks every descendant of a
 * form and filters them through `qualifies` (kind, enabled kinds, placement, Tag 999). Each
 * control that passes has its style set, is registered with the watcher and is recorded in
 * `controls_`. `releaseAll` undoes this for each recorded control still alive, on deactivation and
 * on destruction. Because `takenOver` is checked first, a control is never recorded twice, even
 * when a form is walked again.
 */
#include "TFlatSkin.h"

#include "FlatStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaClassInfo>
#include <QPushButton>
#include <QScrollArea>

#include <optional>

namespace skin {

namespace {

// Combo and edit boxes are matched by `qobject_cast`, so their subclasses count too. A push button
// must match the metaobject exactly, so a `QPushButton` subclass gets no kind unless it declares
// one.
std::optional<TFlatSkin::ControlKind> kindOf(const QWidget* control)
{
    if (qobject_cast<const QComboBox*>(control))
        return TFlatSkin::xcCombo;
    if (qobject_cast<const QLineEdit*>(control))
        return TFlatSkin::xcEdit;
    const QMetaObject* meta = control->metaObject();
    if (meta == &QPushButton::staticMetaObject)
        return TFlatSkin::xcButton;
    // A glyph button says so itself; a class derived from it does not inherit the kind.
    const int info = meta->indexOfClassInfo("controlKind");
    // `indexOfClassInfo` also searches base classes. Requiring an index at or past
    // `classInfoOffset` keeps only an entry the class declares itself.
    if (info >= meta->classInfoOffset() && qstrcmp(meta->classInfo(info).value(), "BitBtn") == 0)
        return TFlatSkin::xcBitBtn;
    return std::nullopt;
}

// The form that container is, or whose scrolled client area it is; null for any other container.
QWidget* formOf(QWidget* container)
{
    if (!container)
        return nullptr;
    if (container->isWindow())
        return container;
    // A scroll area's content widget sits under its viewport. So the grandparent must be a
    // `QScrollArea` showing exactly this container, and that area's parent must be a window.
    QWidget* viewport = container->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (area && area->widget() == container && area->parentWidget() && area->parentWidget()->isWindow())
        return area->parentWidget();
    return nullptr;
}

bool leftAlone(const QWidget* widget)
{
    // A missing or non-numeric Tag converts to 0, so only a Tag of exactly 999 leaves a widget
    // alone.
    return widget->property("Tag").toInt() == TFlatSkin::leaveAloneTag;
}

} // namespace

// The style holds a reference to `watcher_`. `watcher_` is declared before `style_`, so it is
// built first and destroyed after the style. The `QObject` parent makes the form the skin's owner.
TFlatSkin::TFlatSkin(QWidget* form)
    : QObject(form)
    , form_(form)
    , style_(std::make_unique<FlatStyle>(watcher_))
{
}

TFlatSkin::~TFlatSkin()
{
    // Restores each live control's style here, before `style_` is destroyed along with the
    // members.
    releaseAll();
}

bool TFlatSkin::active() const
{
    return active_;
}

void TFlatSkin::setActive(bool active)
{
    // Setting the same value again does nothing, so a second true does not walk the form again.
    if (active == active_)
        return;
    active_ = active;
    if (active)
        takeOverForm(form_);
    else
        releaseAll();
}

void TFlatSkin::loaded()
{
    if (!active_)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == form_ || leftAlone(window))
            continue;
        if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)
            continue; // pop-up lists, menus, tool tips
        // Another skinned form is recognised by a `TFlatSkin` among its direct children, which is
        // how the constructor parents each skin.
        if (!window->findChildren<TFlatSkin*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        takeOverForm(window);
    }
}

bool TFlatSkin::useSystemColors() const
{
    return useSystemColors_;
}

void TFlatSkin::setUseSystemColors(bool use)
{
    useSystemColors_ = use;
}

int TFlatSkin::dimLevel() const
{
    return style_->dimLevel();
}

void TFlatSkin::setDimLevel(int percent)
{
    style_->setDimLevel(percent);
}

int TFlatSkin::grayLevel() const
{
    return grayLevel_;
}

void TFlatSkin::setGrayLevel(int percent)
{
    grayLevel_ = percent;
}

TFlatSkin::ControlKinds TFlatSkin::xpControls() const
{
    return xpControls_;
}

void TFlatSkin::setXPControls(ControlKinds kinds)
{
    xpControls_ = kinds;
}

const QStringList& TFlatSkin::menuSettingNames()
{
    static const QStringList names{
        QStringLiteral("Font"),           QStringLiteral("Color"),          QStringLiteral("IconBackColor"),
        QStringLiteral("MenuBarColor"),   QStringLiteral("SeparatorColor"), QStringLiteral("SelectColor"),
        QStringLiteral("SelectBorderColor"), QStringLiteral("CheckedColor"), QStringLiteral("SelectFontColor"),
        QStringLiteral("DisabledColor"),  QStringLiteral("IconWidth"),      QStringLiteral("DrawSelect"),
        QStringLiteral("DrawMenuBar"),    QStringLiteral("UseDimColor"),    QStringLiteral("OverrideOwnerDraw"),
        QStringLiteral("Gradient"),       QStringLiteral("FlatMenu"),       QStringLiteral("AutoDetect")};
    return names;
}

QVariant TFlatSkin::menuSetting(const QString& name) const
{
    return menuSettings_.value(name);
}

void TFlatSkin::setMenuSetting(const QString& name, const QVariant& value)
{
    menuSettings_.insert(name, value);
}

bool TFlatSkin::takenOver(const QWidget* control) const
{
    for (const QPointer<QWidget>& taken : controls_)
        if (taken == control)
            return true;
    return false;
}

FlatStyle& TFlatSkin::style()
{
    return *style_;
}

void TFlatSkin::takeOverForm(QWidget* form)
{
    if (!form || leftAlone(form))
        return;
    // `findChildren` is recursive, so nested widgets are reached as well; `qualifies` then drops
    // those not placed directly on the form or its scrolled client.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!qualifies(control, form) || takenOver(control))
            continue;
        // Every taken control shares the one style instance owned by this skin.
        control->setStyle(style_.get());
        watcher_.watch(control);
        controls_.append(control);
    }
}

bool TFlatSkin::qualifies(const QWidget* control, const QWidget* form) const
{
    const std::optional<ControlKind> kind = kindOf(control);
    // Turning a kind off in `xpControls_` only affects later walks; controls already taken keep
    // the style until `releaseAll`.
    if (!kind || !(xpControls_ & *kind))
        return false;
    QWidget* container = control->parentWidget();
    return formOf(container) == form && !leftAlone(control) && !leftAlone(container);
}

void TFlatSkin::releaseAll()
{
    // `as_const` avoids detaching the list while iterating. Entries whose control was deleted have
    // become null and are skipped.
    for (const QPointer<QWidget>& control : std::as_const(controls_)) {
        if (!control)
            continue;
        watcher_.forget(control);
        // A null style makes the control fall back to the application's style.
        control->setStyle(nullptr);
    }
    controls_.clear();
}

} // namespace skin
