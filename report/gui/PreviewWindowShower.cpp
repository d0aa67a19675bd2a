/*
 * Runs one preview per report: the window gets its title, buttons, copies and collating from the
 * report and its zoom from the shower. Every zoom chosen in the window is copied back into the
 * shower. The window is owned by a local unique_ptr, so it and its pages are freed when show
 * returns. Dialogs and messages default to instances the shower owns.
 */
#include "PreviewWindowShower.h"

#include "BoxReportMessages.h"
#include "PreviewDialogs.h"
#include "PreviewWindow.h"
#include "TfrReport.h"
#include "report/core/PreparedReport.h"
#include "report/core/ReportMessages.h"

#include <QSettings>

namespace report {

namespace {

const char* const placementKey = "Preview/placement";

} // namespace

PreviewWindowShower::PreviewWindowShower()
    : systemDialogs_(std::make_unique<SystemPreviewDialogs>())
    , boxes_(std::make_unique<BoxReportMessages>())
    , dialogs_(systemDialogs_.get())
    , messages_(boxes_.get())
{
}

void PreviewWindowShower::setDialogs(PreviewDialogs* dialogs)
{
    // Passing null restores the owned system dialogs.
    dialogs_ = dialogs ? dialogs : systemDialogs_.get();
}

void PreviewWindowShower::setMessages(ReportMessages* messages)
{
    // Passing null restores the owned message boxes.
    messages_ = messages ? messages : boxes_.get();
}

PreviewWindowShower::~PreviewWindowShower() = default;

std::unique_ptr<QSettings> PreviewWindowShower::settings() const
{
    // A set path selects that INI file; otherwise the per-user INI settings are used.
    if (!settingsFile_.isEmpty())
        return std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmere"),
                                       QStringLiteral("Quillmere"));
}

void PreviewWindowShower::show(PreparedReport pages, const TfrReport& report)
{
    PreviewWindow::Settings settings;
    settings.title = QString::fromStdString(report.title());
    settings.buttons = report.previewButtons;
    settings.zoom = zoom_;
    settings.copies = report.defaultCopies;
    settings.collate = report.defaultCollate;
    auto window = std::make_unique<PreviewWindow>(std::move(pages), settings, *dialogs_, *messages_);
    // The lambda captures this, which outlives the window because the window is destroyed at the
    // end of show.
    QObject::connect(window.get(), &PreviewWindow::zoomChosen, [this](const PreviewZoom& zoom) { zoom_ = zoom; });

    const QByteArray placement = this->settings()->value(QLatin1String(placementKey)).toByteArray();
    // Placement missing or unreadable: the window opens maximised instead.
    if (placement.isEmpty() || !window->restoreGeometry(placement))
        window->setWindowState(Qt::WindowMaximized);

    if (opener_)
        opener_(*window);
    else
        window->exec();

    // A fresh QSettings object is made for this write; the geometry is saved after the window has
    // closed, in the state the user left it.
    this->settings()->setValue(QLatin1String(placementKey), window->saveGeometry());
}

} // namespace report
