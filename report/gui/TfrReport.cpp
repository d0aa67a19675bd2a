/*
 * Holds a loaded layout, its file name, its title and the last prepared pages behind a private
 * Impl. Every collaborator is injected by a setter and is optional, with a fallback: system file
 * access, a font-based text measure, a loop build runner and message boxes. Callers use it in
 * order: LoadFromFile, then PrepareReport, then ShowPreparedReport. Showing moves the pages out,
 * so each preparation can be shown once.
 */
#include "TfrReport.h"

#include "BoxReportMessages.h"
#include "FontTextMeasure.h"
#include "report/core/BandEngine.h"
#include "report/core/BuildRunner.h"
#include "report/core/ComponentNames.h"
#include "report/core/FileAccess.h"
#include "report/core/Layout.h"
#include "report/core/LayoutReader.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreviewShower.h"
#include "report/core/ReportError.h"
#include "report/core/ReportMessages.h"

#include <filesystem>

namespace report {

namespace {

// The one headline used both for files that are too new and for damaged files.
constexpr const char* kUnsupported = "Unsupported FRF format";

// A generated file may name thousands of kinds: the box names the first few.
std::string unknownKindsMessage(const std::vector<std::string>& kinds)
{
    // With seven kinds a to g the list reads "\"a\", \"b\", \"c\", \"d\", \"e\" and 2 more"; a
    // single kind takes the singular sentence.
    constexpr std::size_t kNamed = 5;
    std::string list;
    for (std::size_t i = 0; i < kinds.size() && i < kNamed; ++i)
        list += (list.empty() ? "\"" : ", \"") + kinds[i] + "\"";
    if (kinds.size() > kNamed)
        list += " and " + std::to_string(kinds.size() - kNamed) + " more";
    if (kinds.size() == 1)
        return "Object kind " + list + " is not supported; the layout is used without it";
    return "Object kinds " + list + " are not supported; the layout is used without them";
}

} // namespace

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
    FileAccess* files = nullptr;
    PreparedReport pages;

    // Without injected messages, a message box is made on the spot for this one error.
    void error(const std::string& text, const std::string& details = {})
    {
        if (messages) {
            messages->detailedError(text, details);
        } else {
            BoxReportMessages box;
            box.detailedError(text, details);
        }
    }
};

TfrReport::TfrReport(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
TfrReport::~TfrReport() = default;

bool TfrReport::LoadFromFile(const std::string& fileName)
{
    FileAccess& files = d->files ? *d->files : FileAccess::system();
    std::error_code ec;
    // The path is made absolute and normalised for the checks and messages; if that fails, the
    // name is used as given.
    std::string path = std::filesystem::absolute(fileName, ec).lexically_normal().string();
    if (ec)
        path = fileName;
    // A path that is missing or is not a regular file returns false and leaves the loaded layout
    // untouched.
    if (!files.isRegularFile(path))
        return false;
    std::string bytes;
    try {
        bytes = files.readAll(path);
    } catch (const FileError& e) {
        // A read failure is thrown as a ReportError naming the path, not returned as false.
        throw ReportError("Cannot open file \"" + path + "\". " + e.what());
    }
    // From here on, even an empty file clears the dictionary and records the new name while the
    // rest of the layout stays.
    d->layout.dictionary.clear();
    d->fileName = fileName;
    if (bytes.empty())
        return true;
    LayoutReader::Result result = LayoutReader::read(bytes);
    switch (result.outcome) {
    case LayoutReader::Outcome::Read:
        // A readable layout is taken even if some object kinds were unknown; those are only
        // reported.
        d->layout = std::move(result.layout);
        if (!result.unknownKinds.empty())
            d->error(unknownKindsMessage(result.unknownKinds));
        break;
    // The box keeps the text it always had; why the file was refused is in its details.
    case LayoutReader::Outcome::Newer: d->error(kUnsupported, result.fault); break;
    // A damaged file leaves a layout of one empty page in place of the old one.
    case LayoutReader::Outcome::Damaged:
        d->layout = Layout();
        d->layout.pages.emplace_back();
        d->error(kUnsupported, result.fault);
        break;
    }
    // Every outcome after a successful read returns true, including the refused ones.
    return true;
}

void TfrReport::setPreview(QWidget* preview)
{
    d->preview = preview;
}

QWidget* TfrReport::preview() const
{
    return d->preview;
}

bool TfrReport::PrepareReport()
{
    // Build over a copy, so that nothing the build does reaches the loaded layout.
    const Layout layout = d->layout;
    // Old pages are dropped first, so a cancelled or failed build leaves none to show.
    d->pages = PreparedReport();
    ComponentNames names(d->components, layout.dictionary);
    // A single static measure serves every call that has none injected.
    static const FontTextMeasure fontMeasure;
    const TextMeasure& measure = d->measure ? *d->measure : fontMeasure;
    PreparedReport pages;
    LoopBuildRunner loop;
    BuildRunner& runner = d->runner ? *d->runner : loop;
    try {
        BandEngine engine(layout, names, measure, pages);
        // The runner returns false on cancel; this returns false with no message.
        if (!runner.run(d->title, engine))
            return false;
    } catch (const std::exception& e) {
        // Errors from setting up the engine or from the build are shown, and nothing is kept.
        d->error(e.what());
        return false;
    }
    // Pages are published only after a complete build.
    d->pages = std::move(pages);
    return true;
}

void TfrReport::ShowPreparedReport()
{
    // With nothing prepared this call does nothing.
    if (d->pages.pageCount() == 0)
        return;
    // The pages leave this object, and preparedPageCount reads zero afterwards.
    PreparedReport pages = std::move(d->pages);
    d->pages = PreparedReport();
    if (d->shower)
        d->shower->show(std::move(pages), *this);
}

void TfrReport::setComponents(const ComponentLookup* components) { d->components = components; }
void TfrReport::setBuildRunner(BuildRunner* runner) { d->runner = runner; }
void TfrReport::setMessages(ReportMessages* messages) { d->messages = messages; }
void TfrReport::setPreviewShower(PreviewShower* shower) { d->shower = shower; }
void TfrReport::setTextMeasure(const TextMeasure* measure) { d->measure = measure; }
void TfrReport::setFileAccess(FileAccess* files) { d->files = files; }
const std::string& TfrReport::title() const { return d->title; }
const std::string& TfrReport::fileName() const { return d->fileName; }
const Layout& TfrReport::layout() const { return d->layout; }
int TfrReport::preparedPageCount() const { return d->pages.pageCount(); }

} // namespace report
