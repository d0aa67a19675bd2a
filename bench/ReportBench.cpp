// The sample listing report over the whole sales table (a million rows make about 25,000 pages):
// building the pages, the memory they hold, painting the first page after the build and turning
// to later pages at 100 %, and saving and loading them as a prepared-report file.

#include "Benchmark.h"
#include "FolderDrive.h"
#include "OffscreenApplication.h"
#include "ReportComponents.h"
#include "ReportTestSupport.h"

#include "main/FontMapping.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreviewShower.h"
#include "report/gui/PagePainter.h"
#include "report/gui/TfrReport.h"
#include "sample/SampleLayout.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

// Paints one page at 100 % as the preview does; returns the seconds it took.
double paintPage(const report::PreparedReport& pages, int index)
{
    constexpr double ppm = 96 / 25.4;
    const report::PageSize size = pages.pageSize(index);
    const double start = bench::now();
    QImage image(static_cast<int>(size.widthMm * ppm), static_cast<int>(size.heightMm * ppm), QImage::Format_RGB32);
    QPainter painter(&image);
    report::PagePainter::paint(pages, index, painter, ppm);
    painter.end();
    return bench::now() - start;
}

} // namespace

QUILLMERE_BENCHMARK(report_listing)
{
    bench::tablePath(context, "sb_tssb");
    bench::ensureApplication();
    window::FontMapping::install(); // the program's font substitutions, as the window installs them
    bench::FolderDrive drives(context.folder);

    // The report as the print command leaves it: a total in the purchase query, every sales row.
    testsupport::ReportComponents components;
    components.connection.open();
    components.holdTotal("LD000001");
    components.run(components.ADOQuery2, "select * from sb_tssb");

    const auto dir = std::filesystem::temp_directory_path() / "quillmere-report-bench";
    std::filesystem::create_directories(dir);
    SampleLayout::write(dir.string());

    KeptPages kept;
    report::TfrReport frReport1;
    frReport1.setComponents(&components.lookup);
    frReport1.setPreviewShower(&kept);
    if (!frReport1.LoadFromFile((dir / "look.frf").string()))
        throw std::runtime_error("the sample layout did not load");
    const double start = bench::now();
    if (!frReport1.PrepareReport())
        throw std::runtime_error("the report did not build");
    const double built = bench::now() - start;
    frReport1.ShowPreparedReport();
    const report::PreparedReport& pages = kept.pages;
    const int count = pages.pageCount();

    const double first = paintPage(pages, 0);
    const double again = paintPage(pages, 0); // the same page once fonts and its block are at hand
    // Turns to pages spread over the report, each in a block not yet unpacked.
    double turns = 0, worst = 0;
    constexpr int kTurns = 20;
    for (int i = 1; i <= kTurns; ++i) {
        const double t = paintPage(pages, static_cast<int>(static_cast<long long>(count - 1) * i / kTurns));
        turns += t;
        worst = std::max(worst, t);
    }

    const std::string file = (dir / "listing.frp").string();
    double t0 = bench::now();
    pages.save(file);
    const double saved = bench::now() - t0;
    t0 = bench::now();
    const report::PreparedReport loaded = report::PreparedReport::load(file);
    const double load = bench::now() - t0;
    if (loaded.pageCount() != count)
        throw std::runtime_error("the loaded file lost pages");
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove_all(dir);

    bench::report("report_pages", count, "pages");
    bench::report("report_build", count / built, "pages/s");
    bench::report("report_bytes_per_page", static_cast<double>(pages.bytesHeld()) / count, "bytes");
    bench::report("report_first_page", first * 1e3, "ms");
    bench::report("report_first_page_repaint", again * 1e3, "ms");
    bench::report("report_page_turn", turns / kTurns * 1e3, "ms");
    bench::report("report_page_turn_worst", worst * 1e3, "ms");
    bench::report("report_frp_save", saved * 1e3, "ms");
    bench::report("report_frp_load", load * 1e3, "ms");
    bench::report("report_frp_bytes_per_page", fileBytes / count, "bytes");
}
