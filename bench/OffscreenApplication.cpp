/*
 * Keeps the one QApplication behind a file-level pointer so releaseApplication can destroy it on
 * demand; argc and argv are static because QApplication must be able to use them for its whole
 * life.
 */
#include "OffscreenApplication.h"

#include <QApplication>

#include <memory>

namespace bench {

namespace {
std::unique_ptr<QApplication> application;
int argc = 1;
char name[] = "quillmere-bench";
char* argv[] = {name, nullptr};
} // namespace

void ensureApplication()
{
    // An application made elsewhere is left alone, and releaseApplication then frees nothing.
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
}

void releaseApplication()
{
    application.reset();
}

} // namespace bench
