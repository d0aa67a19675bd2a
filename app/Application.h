#pragma once

#include <QApplication>

#include <exception>

namespace app {

// The application object: it installs the error box as the display of the errors caught at our
// own edges, and as a last resort shows what still escapes the handling of an event; the loop
// goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The last resort when the main window cannot be built at all: the "Application Error" box;
    // returns the process's exit code, 1.
    static int startFailed(const std::exception& error);
    // The text of that box.
    static QString startFailedText(const std::exception& error);
};

} // namespace app
