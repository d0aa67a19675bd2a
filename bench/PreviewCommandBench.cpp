// The print-preview command over the whole sales table, as the user meets it: the real main
// window and progress window, offscreen, from pressing "打印阅览" to the preview being shown,
// beside the same report built with no window, the two in turns. The progress window handles
// events after every page, and the sales grid follows the report's walk; the bar is the command
// within 1.3 times the plain build.

#include "Benchmark.h"
#include "FirstError.h"
#include "FolderDrive.h"
#include "OffscreenApplication.h"

#include "main/ComboBox.h"
#include "main/TForm1.h"
#include "report/core/ReportMessages.h"
#include "report/gui/PreviewWindow.h"
#include "report/gui/PreviewWindowShower.h"
#include "report/gui/ProgressWindow.h"
#include "report/gui/TfrReport.h"
#include "sample/SampleLayout.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// A report error ends the benchmark instead of waiting in a message box.
class ThrowingMessages : public report::ReportMessages {
public:
    void error(const std::string& text) override { throw std::runtime_error(text); }
};

} // namespace

QUILLMERE_BENCHMARK(preview_command)
{
    ThrowingMessages messages;
    bench::tablePath(context, "sb_tssb");
    bench::ensureApplication();
    const bench::FolderDrive drives(context.folder);
    const bench::FirstError firstError;

    // The command reads look.frf from the working directory.
    QTemporaryDir dir;
    const QString home = QDir::currentPath();
    SampleLayout::write(dir.path().toStdString());
    QDir::setCurrent(dir.path());

    report::ProgressWindow progress; // made before the window, as the program makes it
    auto form = std::make_unique<window::TForm1>();
    form->frReport1->setBuildRunner(&progress);
    form->frReport1->setMessages(&messages);
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents();

    double shown = 0;
    int shownPages = 0;
    form->previewShower().setOpener([&](report::PreviewWindow& window) {
        window.show();
        QCoreApplication::processEvents();
        shown = bench::now();
        shownPages = window.pages().pageCount();
        window.close();
    });
    form->ComboBox1->setEditText(QStringLiteral("LD000001"));

    // The command and the plain build (the same report over the queries the command left, no
    // window) in turns, so that a change of load on the machine hits both alike; the first
    // pair meets a cold process.
    constexpr int kRuns = 3;
    double commandBest = 1e300, buildBest = 1e300, commandFirst = 0, buildFirst = 0;
    int pages = 0;
    for (int i = 0; i < kRuns && firstError.none(); ++i) {
        shown = 0;
        form->frReport1->setBuildRunner(&progress);
        double start = bench::now();
        form->BitBtn21->click();
        const double command = shown - start;
        if (shown == 0)
            break;

        form->frReport1->setBuildRunner(nullptr);
        form->frReport1->LoadFromFile("look.frf");
        start = bench::now();
        if (!form->frReport1->PrepareReport())
            throw std::runtime_error("the report did not build");
        const double build = bench::now() - start;
        pages = form->frReport1->preparedPageCount();
        if (shownPages != pages)
            break;
        if (i == 0) {
            commandFirst = command;
            buildFirst = build;
        }
        commandBest = std::min(commandBest, command);
        buildBest = std::min(buildBest, build);
    }
    form->frReport1->setBuildRunner(&progress);

    form.reset();
    QDir::setCurrent(home);
    firstError.check("the command showed an error");
    if (shown == 0 || shownPages != pages)
        throw std::runtime_error("the preview did not show the report's pages");

    bench::report("preview_command_pages", pages, "pages");
    bench::report("preview_command_build", buildBest * 1e3, "ms");
    bench::report("preview_command", commandBest * 1e3, "ms");
    bench::report("preview_command_vs_build", commandBest / buildBest, "x (bar 1.3)");
    bench::report("preview_command_first_vs_build", commandFirst / buildFirst, "x");
}
