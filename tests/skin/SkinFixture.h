#pragma once

#include "main/GlyphButton.h"
#include "skin/SkinColors.h"
#include "skin/TFlatSkin.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A stand-in form in the main window's light blue with one control of each kind the skin takes
// over, a label, and a skin that is not yet active. The glyph button has no caption, so its glyph
// is centred; its glyph's normal cell is a blue square on the transparent colour, its disabled
// cell green.
class SkinFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void activate();                   // the skin takes over the form's controls
    void showActive();                 // the form shown and made the active window
    static void enter(QWidget* control);
    static void leave(QWidget* control);
    static QImage shot(QWidget* control); // the control as drawn on its form
    skin::SkinColors colours(QWidget* control);
    static std::string name(const QColor& colour) { return colour.name().toStdString(); }
    static std::string pixel(const QImage& image, int x, int y) { return name(image.pixelColor(x, y)); }

    static inline const QColor formColour{149, 187, 255};
    static inline const QColor glyphBlue{0, 0, 255};
    static inline const QRect glyphSquare{16, 10, 8, 8}; // inside the 40 × 28 glyph button

    QTemporaryDir dir;
    std::unique_ptr<QWidget> form;
    skin::TFlatSkin* skin = nullptr;
    QPushButton* button = nullptr;
    window::GlyphButton* glyphButton = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* label = nullptr;
};
