/*
 * Keeps a report's layout, file name, title and prepared pages behind a private Impl. The setters
 * attach the services the build and preview use. The accessors read that state back.
 * ShowPreparedReport hands the prepared pages over to the preview shower.
 */
#include "TfrReport.h"

#include "BuildRunner.h"
#include "Layout.h"
#include "PreparedReport.h"
#include "PreviewShower.h"
#include "ReportMessages.h"

namespace report {

// The services are stored as plain pointers, so the default destructor never deletes them; whoever
// sets them keeps them alive.
struct TfrReport::Impl {
    Layout layout;
    std::string fileName;
    std::string title;
    QWidget* preview = nullptr;
    const ComponentLookup* components = nullptr;
    BuildRunner* runner = nullptr;
    ReportMessages* messages = nullptr;
    PreviewShower* shower = nullptr;
    const TextMeasure* measure = nullptr;
    // The pages of the last preparation, waiting to be shown; emptied once they are handed on.
    PreparedReport pages;
};

TfrReport::TfrReport(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
TfrReport::~TfrReport() = default;

bool TfrReport::LoadFromFile(const std::string&) { return false; }
void TfrReport::setPreview(QWidget* preview) { d->preview = preview; }
QWidget* TfrReport::preview() const { return d->preview; }
bool TfrReport::PrepareReport() { d->pages = PreparedReport(); return true; }

void TfrReport::ShowPreparedReport()
{
    // With no prepared pages there is nothing to show, and the shower is not called.
    if (d->pages.pageCount() == 0)
        return;
    PreparedReport pages = std::move(d->pages);
    // The pages move out and the member is reset to an empty report. A second call then shows
    // nothing until the report is prepared again, even when no shower is set.
    d->pages = PreparedReport();
    if (d->shower)
        d->shower->show(std::move(pages), *this);
}

void TfrReport::setComponents(const ComponentLookup* components) { d->components = components; }
void TfrReport::setBuildRunner(BuildRunner* runner) { d->runner = runner; }
void TfrReport::setMessages(ReportMessages* messages) { d->messages = messages; }
void TfrReport::setPreviewShower(PreviewShower* shower) { d->shower = shower; }
void TfrReport::setTextMeasure(const TextMeasure* measure) { d->measure = measure; }
const std::string& TfrReport::title() const { return d->title; }
const std::string& TfrReport::fileName() const { return d->fileName; }
const Layout& TfrReport::layout() const { return d->layout; }
int TfrReport::preparedPageCount() const { return d->pages.pageCount(); }

} // namespace report
