#pragma once

#include <QApplication>

#include <exception>

namespace app {

// The application object: what escapes the handling of an event is shown in the error box and
// the loop goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The last resort when the main window cannot be built at all: the "Application Error" box;
    // returns the process's exit code, 1.
    static int startFailed(const std::exception& error);
    // The text of that box.
    static QString startFailedText(const std::exception& error);
};

} // namespace app
