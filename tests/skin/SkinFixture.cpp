/*
 * Builds the scene the skin tests share: a saved two-cell glyph image, a form with one control of
 * each handled kind at fixed geometry, and an inactive skin with dim level 30 parented to the
 * form. Tests activate the skin and show the form only when they need to. enter and leave move the
 * real cursor before sending their event, and shot grabs the control's area from its window so the
 * form's background shows around it.
 */
#include "SkinFixture.h"

#include "skin/FlatStyle.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

void SkinFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QImage glyph(32, 16, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255)); // the transparent colour, read at the bottom left
    QPainter painter(&glyph);
    painter.fillRect(QRect(4, 4, 8, 8), glyphBlue);
    painter.fillRect(QRect(16, 0, 16, 16), Qt::green);
    painter.end();
    const QString glyphPath = dir.filePath(QStringLiteral("glyph.png"));
    // setGlyph takes a file path, so the image is first written into the temporary directory.
    ASSERT_TRUE(glyph.save(glyphPath));

    form = std::make_unique<QWidget>();
    form->setGeometry(100, 100, 300, 200);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, formColour);
    form->setPalette(palette);
    // The filled background makes formColour show wherever a control leaves a pixel unpainted.
    form->setAutoFillBackground(true);

    button = new QPushButton(QStringLiteral("OK"), form.get());
    button->setGeometry(10, 10, 75, 25);
    glyphButton = new window::GlyphButton(form.get());
    glyphButton->setGeometry(100, 10, 40, 28);
    glyphButton->setGlyph(glyphPath);
    glyphButton->setNumGlyphs(2);
    combo = new QComboBox(form.get());
    combo->setEditable(true);
    combo->addItems({QStringLiteral("K1"), QStringLiteral("K2")});
    combo->setGeometry(10, 50, 145, 21);
    edit = new QLineEdit(QStringLiteral("Edit1"), form.get());
    edit->setGeometry(10, 90, 161, 21);
    label = new QLabel(QStringLiteral("进货："), form.get());
    label->setGeometry(10, 130, 60, 15);

    // The skin is a child of the form, so destroying the form also destroys the skin.
    skin = new skin::TFlatSkin(form.get());
    skin->setDimLevel(30);
}

void SkinFixture::TearDown()
{
    form.reset();
}

void SkinFixture::activate()
{
    skin->setActive(true);
}

void SkinFixture::showActive()
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void SkinFixture::enter(QWidget* control)
{
    const QPointF inside(control->width() / 2.0, control->height() / 2.0);
    QCursor::setPos(control->mapToGlobal(inside.toPoint())); // where the skin looks when no Leave comes
    QEnterEvent event(inside, control->mapTo(control->window(), inside), control->mapToGlobal(inside));
    QApplication::sendEvent(control, &event);
}

void SkinFixture::leave(QWidget* control)
{
    // This point is 50 pixels above and left of the window's origin, outside every control.
    QCursor::setPos(control->window()->mapToGlobal(QPoint(-50, -50)));
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(control, &event);
}

QImage SkinFixture::shot(QWidget* control)
{
    QWidget* window = control->window();
    return window->grab(QRect(control->mapTo(window, QPoint()), control->size())).toImage();
}

skin::SkinColors SkinFixture::colours(QWidget* control)
{
    return skin->style().colours(control->palette(), control);
}
