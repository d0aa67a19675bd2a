#pragma once

#include "SkinColors.h"

#include <QProxyStyle>

#include <functional>

namespace skin {

class ControlWatcher;

// The flat look, over a fresh instance of the application's style. It draws push buttons flat
// with slightly rounded corners (a glyph faded while its button is not hot), combo boxes without
// a frame at rest and with a flat drop-down button, and edit boxes, once flattened, with a thin
// border and a ring inside it. Everything else is the platform style's.
class FlatStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit FlatStyle(const ControlWatcher& watcher);

    void setDimLevel(int percent);
    int dimLevel() const;
    // Where the display's colour depth comes from; by default the control's screen.
    void setDepthProbe(std::function<int(const QWidget*)> probe);

    // The colours a control is drawn in with the given palette.
    SkinColors colours(const QPalette& palette, const QWidget* control) const;

    static constexpr int glyphSpacing = 4;      // between a glyph and its caption
    static constexpr int silhouetteOffset = 2;  // right and down, under a hot glyph
    static constexpr int dropButtonWidth = 15;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void drawButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawButtonContents(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                            const SkinColors& colours) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawEditPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    bool flattenedEdit(const QWidget* widget) const;

    const ControlWatcher& watcher_;
    int dimLevel_ = 0;
    std::function<int(const QWidget*)> depthProbe_;
};

} // namespace skin
