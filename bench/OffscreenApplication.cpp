#include "OffscreenApplication.h"

#include <QApplication>

namespace bench {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quillmere-bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

} // namespace bench
