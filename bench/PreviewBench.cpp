// The preview over the sample listing of every sales row (about 25,000 pages over the
// million-row sample): the window shown with its first page painted, the last page after
// Ctrl+End, a find that runs through to the last page, and printing the whole report to PDF.
// The preview paints only the pages in view, so opening should cost the same for one page or
// 25,000: preview_open_one_page is the same step over a one-page report, as a bar in the run.
// The window steps are medians of five; the find and the print run once.

#include "Benchmark.h"
#include "FolderDrive.h"
#include "OffscreenApplication.h"
#include "ReportComponents.h"
#include "ReportTestSupport.h"

#include "main/FontMapping.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreviewShower.h"
#include "report/core/ReportMessages.h"
#include "report/gui/PageView.h"
#include "report/gui/PreviewDialogs.h"
#include "report/gui/PreviewWindow.h"
#include "report/gui/ReportPrinter.h"
#include "report/gui/TfrReport.h"
#include "sample/SampleLayout.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <stdexcept>

namespace {

class QuietDialogs : public report::PreviewDialogs {
public:
    bool hasPrinter() const override { return true; }
    QString openFileName(QWidget*) override { return {}; }
    QString saveFileName(QWidget*) override { return {}; }
    std::optional<report::FindRequest> askFind(QWidget*, const report::FindRequest&) override
    {
        return report::FindRequest{QStringLiteral("no such text on any page"), false};
    }
    bool choosePrinter(QPrinter&, QWidget*) override { return false; }
    void notFound(QWidget*, const QString&) override {}
};

class QuietMessages : public report::ReportMessages {
public:
    void error(const std::string& text) override { throw std::runtime_error(text); }
};

// Shows the pages in a preview window and returns the seconds until its first page is painted.
double openPreview(std::unique_ptr<report::PreviewWindow>& window, report::PreparedReport pages,
                   report::PreviewDialogs& dialogs, report::ReportMessages& messages)
{
    report::PreviewWindow::Settings settings;
    settings.buttons = report::pbZoom | report::pbLoad | report::pbSave | report::pbPrint | report::pbFind
                       | report::pbHelp | report::pbExit;
    const double start = bench::now();
    window = std::make_unique<report::PreviewWindow>(std::move(pages), settings, dialogs, messages);
    window->resize(1024, 768);
    window->show();
    QCoreApplication::processEvents();
    window->view()->viewport()->repaint();
    return bench::now() - start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

QUILLMERE_BENCHMARK(preview_listing)
{
    bench::tablePath(context, "sb_tssb");
    bench::ensureApplication();
    window::FontMapping::install();
    bench::FolderDrive drives(context.folder);
    QTemporaryDir dir;
    SampleLayout::write(dir.path().toStdString());

    // The report as the print command leaves it: a total in the purchase query, every sales row.
    testsupport::ReportComponents components;
    components.connection.open();
    components.holdTotal("LD000001");
    components.run(components.ADOQuery2, "select * from sb_tssb");

    QuietDialogs dialogs;
    QuietMessages messages;
    KeptPages kept;
    report::TfrReport frReport1;
    frReport1.setComponents(&components.lookup);
    frReport1.setMessages(&messages);
    frReport1.setPreviewShower(&kept);
    if (!frReport1.LoadFromFile((dir.path() + QStringLiteral("/look.frf")).toStdString()))
        throw std::runtime_error("the sample layout was not written");
    if (!frReport1.PrepareReport())
        throw std::runtime_error("the sample report was not prepared");
    frReport1.ShowPreparedReport();
    const int pageCount = kept.pages.pageCount();

    // The bar: the same window over a report of one page.
    std::unique_ptr<report::PreviewWindow> window;
    auto firstPageAlone = [&kept] {
        report::PreparedReport one;
        for (const report::DrawStyle& style : kept.pages.styles())
            one.addStyle(style);
        for (const std::string& picture : kept.pages.pictures())
            one.addPicture(picture);
        one.addPage(kept.pages.page(0));
        one.finish();
        return one;
    };
    // Once untimed, so that no figure pays for the first use of the fonts and the window.
    openPreview(window, firstPageAlone(), dialogs, messages);
    window.reset();

    // Each step a few times; the median is the figure.
    constexpr int kRepeats = 5;
    std::vector<double> openOne, open, lastPage;
    for (int i = 0; i < kRepeats; ++i) {
        openOne.push_back(openPreview(window, firstPageAlone(), dialogs, messages));
        window.reset();
    }
    // The pages go to each window from a prepared-report file, read before the clock starts.
    const std::string file = dir.filePath(QStringLiteral("listing.frp")).toStdString();
    kept.pages.save(file);
    kept.pages = report::PreparedReport();
    for (int i = 0; i < kRepeats; ++i) {
        window.reset();
        open.push_back(openPreview(window, report::PreparedReport::load(file), dialogs, messages));
        report::PageView& view = *window->view();
        view.setFocus();
        const double start = bench::now();
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        view.viewport()->repaint();
        lastPage.push_back(bench::now() - start);
        if (view.currentPage() != pageCount - 1)
            throw std::runtime_error("Ctrl+End did not reach the last page");
    }
    report::PageView& view = *window->view();
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    double start = bench::now();
    window->findNext();
    view.viewport()->repaint();
    const double find = bench::now() - start;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("listing.pdf")));
    start = bench::now();
    report::ReportPrinter::print(window->pages(), printer);
    const double print = bench::now() - start;

    bench::report("preview_pages", pageCount, "pages");
    bench::report("preview_open_one_page", median(openOne) * 1e3, "ms");
    bench::report("preview_open", median(open) * 1e3, "ms");
    bench::report("preview_last_page", median(lastPage) * 1e3, "ms");
    bench::report("preview_find_to_end", find * 1e3, "ms");
    bench::report("print_pdf", pageCount / print, "pages/s");
}
