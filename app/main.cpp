// The process entry: the application object, the main window built through it, the message
// loop. It takes no arguments.
#include "Application.h"
#include "db/SystemFormatSettings.h"
#include "main/TForm1.h"
#include "report/gui/ProgressWindow.h"
#include "report/gui/TfrReport.h"

#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    // The window is laid out in pixels and is not scaled with the display's setting.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    app::Application application(argc, argv);
    db::SystemFormatSettings::apply();

    // The report's progress window exists for the whole run, made before the main window so that
    // the skin, which takes over the forms that exist when the main window has loaded, reaches it.
    report::ProgressWindow progress;

    std::unique_ptr<window::TForm1> Form1;
    try {
        Form1 = std::make_unique<window::TForm1>();
    } catch (const std::exception& error) {
        return app::Application::startFailed(error);
    }
    Form1->frReport1->setBuildRunner(&progress);
    Form1->show();
    // The first window of a program starts active, which a desktop without a window manager
    // does not do by itself; the focus, and with it the lit print-preview button, need it.
    Form1->activateWindow();
    application.exec();

    // The way out: the window frees its components, the queries close before the connection;
    // nothing is written and nothing is asked.
    Form1.reset();
    return 0;
}
