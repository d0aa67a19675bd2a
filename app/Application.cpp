#include "Application.h"

#include "ApplicationTitle.h"
#include "ErrorBox.h"

#include "base/ErrorDisplay.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace app {

namespace {

QString kindName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The layers below report the errors they catch at their edges here.
    base::ErrorDisplay::install([](const std::exception& error) { ErrorBox::handle(error); });
}

Application::~Application()
{
    base::ErrorDisplay::install({});
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The last resort: our own edges catch their errors before they reach Qt's frames.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ErrorBox::handle(error);
        return false;
    }
}

QString Application::startFailedText(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    const bool period = !message.isEmpty() && !message.endsWith(QLatin1Char('.'));
    // No return address survives the throw, so the place in the module reads as zero.
    return QStringLiteral("Exception %1 in module %2 at %3.\r\n%4%5\r\n")
        .arg(kindName(error), ApplicationTitle::executableFileName(),
             QStringLiteral("%1").arg(0, 8, 16, QLatin1Char('0')), message,
             period ? QStringLiteral(".") : QString());
}

int Application::startFailed(const std::exception& error)
{
    ErrorBox::present(QStringLiteral("Application Error"), startFailedText(error), QMessageBox::Critical);
    return 1;
}

} // namespace app
