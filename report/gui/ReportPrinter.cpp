#include "ReportPrinter.h"

#include "PagePainter.h"
#include "report/core/PreparedReport.h"
#include "report/core/ReportError.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {

QPageLayout paperFor(const PageSize& size)
{
    // A page wider than high goes on paper turned to landscape.
    const bool landscape = size.widthMm > size.heightMm;
    const QSizeF portrait = landscape ? QSizeF(size.heightMm, size.widthMm) : QSizeF(size.widthMm, size.heightMm);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Qt's PDF engine takes and frees two buffers of 10 MB for every page it writes. glibc's malloc
// hands that memory back to the system each time and faults it in afresh for the next page, which
// halves the speed of printing to a file; keeping blocks of that size in the heap avoids it. The
// limits are the ones glibc's own adaptive thresholds reach at most.
void keepPageBuffersInTheHeap()
{
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
#endif
}

} // namespace

void ReportPrinter::print(const PreparedReport& pages, QPrinter& printer)
{
    const int count = pages.pageCount();
    if (count == 0)
        return;
    int first = 0, last = count - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, count - 1);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : count - 1, first, count - 1);
    }
    // A printer that makes copies itself gets each page once.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> order;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            for (int page = first; page <= last; ++page)
                order.push_back(page);
    } else {
        for (int page = first; page <= last; ++page)
            order.insert(order.end(), copies, page);
    }

    keepPageBuffersInTheHeap();
    printer.setFullPage(true);
    PageSize paper = pages.pageSize(order.front());
    printer.setPageLayout(paperFor(paper));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("Cannot start printing on \"" + printer.printerName().toStdString() + "\"");
    const double pixelsPerMm = printer.resolution() / 25.4;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0) {
            const PageSize size = pages.pageSize(order[i]);
            if (!(size == paper)) {
                paper = size;
                printer.setPageLayout(paperFor(paper));
            }
            printer.newPage();
        }
        painter.save();
        PagePainter::paint(pages, order[i], painter, pixelsPerMm);
        painter.restore();
    }
    painter.end();
}

} // namespace report
