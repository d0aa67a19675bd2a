// Start-up to a shown window over the tables of the folder, offscreen: the window built (the
// connection, the purchase query opened, FormCreate's walk over every sales row filling the
// batch list), then shown and painted once, then freed as on the way out; beside it, in turns,
// the same pattern through the data-access layer alone. The bar is the window within 1.5 times
// the layer.

#include "Benchmark.h"
#include "FirstError.h"
#include "FolderDrive.h"
#include "LayerStartUp.h"
#include "OffscreenApplication.h"

#include "db/Query.h"
#include "main/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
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

struct WindowStartUp {
    double built = 0, shown = 0, freed = 0; // seconds
    double peak = 0, added = 0;             // MiB
    int purchaseRows = 0, salesRows = 0, entries = 0;
};

// One start-up of the window, from nothing to shown and painted, then freed.
WindowStartUp startWindow()
{
    WindowStartUp w;
    const double before = peakMegabytes();
    const double start = bench::now();
    auto form = std::make_unique<window::TForm1>();
    w.built = bench::now() - start;
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    form->repaint();
    w.shown = bench::now() - start;
    w.peak = peakMegabytes();
    w.added = w.peak - before;

    w.purchaseRows = form->ADOQuery1->recordCount();
    w.salesRows = form->ADOQuery2->recordCount();
    w.entries = form->ComboBox1->count();
    const double freeStart = bench::now();
    form.reset();
    w.freed = bench::now() - freeStart;
    return w;
}

} // namespace

QUILLMERE_BENCHMARK(window_startup)
{
    bench::ensureApplication();
    const bench::FolderDrive drives(context.folder);
    const bench::FirstError firstError;

    // The window's start-up and the data layer's own, taken in turns so that a change of load
    // on the machine hits both alike. The first pair meets a cold process; the memory figures
    // are the first window's, which meets memory the process has never touched.
    constexpr int kRuns = 5;
    WindowStartUp first, best;
    double layerBest = 1e300, layerFirst = 0;
    std::uint64_t keys = 0;
    for (int i = 0; i < kRuns; ++i) {
        const WindowStartUp w = startWindow();
        if (!firstError.none())
            break;
        if (i == 0)
            first = best = w;
        else if (w.shown < best.shown)
            best = w;

        double took = 0;
        {
            bench::LayerStartUp layer;
            const double start = bench::now();
            layer.run();
            took = bench::now() - start;
            keys = layer.keys;
        }
        if (i == 0)
            layerFirst = took;
        layerBest = std::min(layerBest, took);
    }
    firstError.check("start-up showed an error");
    if (static_cast<std::uint64_t>(first.entries) != keys)
        throw std::runtime_error("the batch list holds " + std::to_string(first.entries) + " entries, the walk found " +
                                 std::to_string(keys) + " keys");

    bench::report("startup_purchase_rows", first.purchaseRows, "rows");
    bench::report("startup_sales_rows", first.salesRows, "rows");
    bench::report("startup_list_entries", first.entries, "entries");
    bench::report("startup_window_built", best.built * 1000, "ms");
    bench::report("startup_window_shown", best.shown * 1000, "ms");
    bench::report("startup_db_time", layerBest * 1000, "ms");
    bench::report("startup_window_vs_db", best.shown / layerBest, "x (bar 1.5)");
    bench::report("startup_first_window_shown", first.shown * 1000, "ms");
    bench::report("startup_first_window_vs_db", first.shown / layerFirst, "x");
    bench::report("startup_window_freed", first.freed * 1000, "ms");
    bench::report("startup_peak_memory", first.peak, "MiB");
    bench::report("startup_memory_added", first.added, "MiB");
}
