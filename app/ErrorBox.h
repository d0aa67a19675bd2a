#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

namespace app {

// The application's default display of an error: a modal box with the error icon and OK,
// captioned with the application title. Tests swap the box for a recorder through the presenter.
class ErrorBox {
public:
    using Presenter = std::function<void(const QString& title, const QString& text, QMessageBox::Icon icon)>;

    static void setPresenter(Presenter presenter); // an empty presenter restores the real box

    // The default handling of an error that left a handler or a start-up step. The silent
    // abort kind shows nothing.
    static void handle(const std::exception& error);
    static void show(const QString& message);

    // The box's text: "." appended when the message's last character is above ".".
    static QString text(const QString& message);

    // Shows a box through the presenter (or the real box), after a mouse grab is released.
    static void present(const QString& title, const QString& text, QMessageBox::Icon icon);
};

} // namespace app
