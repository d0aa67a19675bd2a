#include "ErrorBox.h"

#include "Abort.h"
#include "ApplicationTitle.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {

ErrorBox::Presenter& presenter()
{
    static ErrorBox::Presenter instance;
    return instance;
}

void showRealBox(const QString& title, const QString& text, QMessageBox::Icon icon)
{
    // Remember where the user was, so the focus goes back there when the box closes.
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();

    QMessageBox box(icon, title, text, QMessageBox::Ok, active);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();

    if (active) {
        active->activateWindow();
        if (focus && focus->window() == active)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

void ErrorBox::setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

QString ErrorBox::text(const QString& message)
{
    // Every character above "." gets a period; a character outside ASCII is above it too,
    // whatever its code-page bytes, since a lead byte is never below 0x81.
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void ErrorBox::show(const QString& message)
{
    present(ApplicationTitle::current(), text(message), QMessageBox::Critical);
}

void ErrorBox::present(const QString& title, const QString& text, QMessageBox::Icon icon)
{
    // A drag in progress ends before the box takes the input.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (presenter())
        presenter()(title, text, icon);
    else
        showRealBox(title, text, icon);
}

void ErrorBox::handle(const std::exception& error)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (dynamic_cast<const Abort*>(&error))
        return;
    show(QString::fromUtf8(error.what()));
}

} // namespace app
