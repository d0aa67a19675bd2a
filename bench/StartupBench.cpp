// Start-up to a shown window over the tables of the folder, offscreen: the window built (the
// connection, the purchase query opened, FormCreate's walk over every sales row filling the
// batch list), then shown and painted once, then freed as on the way out.

#include "Benchmark.h"
#include "FolderDrive.h"
#include "OffscreenApplication.h"

#include "base/ErrorDisplay.h"
#include "db/Query.h"
#include "main/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QWindow>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

QUILLMERE_BENCHMARK(window_startup)
{
    bench::ensureApplication();
    const bench::FolderDrive drives(context.folder);
    std::string firstError;
    base::ErrorDisplay::install([&firstError](const std::exception& error) {
        if (firstError.empty())
            firstError = error.what();
    });

    const double before = peakMegabytes();
    const double start = bench::now();
    auto form = std::make_unique<window::TForm1>();
    const double built = bench::now();
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    form->repaint();
    const double shown = bench::now();
    const double peak = peakMegabytes();

    const int purchaseRows = form->ADOQuery1->recordCount();
    const int salesRows = form->ADOQuery2->recordCount();
    const int entries = form->ComboBox1->count();
    const double freeStart = bench::now();
    form.reset();
    const double freed = bench::now() - freeStart;
    base::ErrorDisplay::install({});
    if (!firstError.empty())
        throw std::runtime_error("start-up showed an error: " + firstError);

    bench::report("startup_purchase_rows", purchaseRows, "rows");
    bench::report("startup_sales_rows", salesRows, "rows");
    bench::report("startup_list_entries", entries, "entries");
    bench::report("startup_window_built", (built - start) * 1000, "ms");
    bench::report("startup_window_shown", (shown - start) * 1000, "ms");
    bench::report("startup_window_freed", freed * 1000, "ms");
    bench::report("startup_peak_memory", peak, "MiB");
    bench::report("startup_memory_added", peak - before, "MiB");
}
