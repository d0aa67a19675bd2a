#pragma once

#include "ControlWatcher.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QWidget;

namespace skin {

class FlatStyle;

// The skin component of a form: it gives some kinds of controls the flat look. Made active, it
// takes over at once every control of its form that is a combo box, an edit box, exactly a plain
// push button or exactly a glyph button, placed directly on the form, where neither the control
// nor the form carries the Tag 999. At the end of the form's loading it does the same to the
// controls of every other form that exists then and has no skin of its own and no Tag 999; forms
// made later keep their look. Its colours come from the palette of each control. The skin is
// owned by its form; when it goes, the controls get their own look back.
class TFlatSkin : public QObject {
    Q_OBJECT

public:
    enum ControlKind {
        xcCombo = 0x1,
        xcEdit = 0x2,
        xcButton = 0x4,  // exactly QPushButton
        xcBitBtn = 0x8,  // exactly a class that declares Q_CLASSINFO("controlKind", "BitBtn")
    };
    Q_DECLARE_FLAGS(ControlKinds, ControlKind)

    static constexpr int leaveAloneTag = 999;  // a control or form with this Tag is not taken over

    explicit TFlatSkin(QWidget* form);
    ~TFlatSkin() override;

    bool active() const;
    void setActive(bool active);  // true takes over the form's controls there and then
    // The form's end of loading: an active skin takes over the controls of the other forms.
    void loaded();

    bool useSystemColors() const;
    void setUseSystemColors(bool use);
    int dimLevel() const;            // fade of a glyph at rest, in percent
    void setDimLevel(int percent);
    int grayLevel() const;           // for disabled buttons' glyphs; no button here is disabled
    void setGrayLevel(int percent);
    ControlKinds xpControls() const; // the kinds taken over; all by default
    void setXPControls(ControlKinds kinds);

    // The font, colours and menu settings: kept as stored. They concern menus, and the forms
    // here have none; the colours drawn come from the palette instead.
    static const QStringList& menuSettingNames();
    QVariant menuSetting(const QString& name) const;
    void setMenuSetting(const QString& name, const QVariant& value);

    bool takenOver(const QWidget* control) const;
    FlatStyle& style();

private:
    void takeOverForm(QWidget* form);
    bool qualifies(const QWidget* control, const QWidget* form) const;
    void releaseAll();

    QWidget* form_;
    bool active_ = false;
    bool useSystemColors_ = true;
    int grayLevel_ = 0;
    ControlKinds xpControls_ = ControlKinds(xcCombo | xcEdit | xcButton | xcBitBtn);
    QVariantMap menuSettings_;
    ControlWatcher watcher_;
    std::unique_ptr<FlatStyle> style_;
    QList<QPointer<QWidget>> controls_;
};

} // namespace skin

Q_DECLARE_OPERATORS_FOR_FLAGS(skin::TFlatSkin::ControlKinds)
