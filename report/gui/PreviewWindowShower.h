#pragma once

#include "PreviewZoom.h"
#include "report/core/PreviewShower.h"

#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace report {

class PreviewDialogs;
class PreviewWindow;
class ReportMessages;

// Shows prepared pages in a modal preview window and frees the window, with the pages, when the
// user closes it. It keeps the run's zoom (100 % at first; every zoom chosen in a preview is the
// next preview's) and records the window's placement (position, size, maximised) in the user's
// settings, opening maximised until a placement has been recorded.
class PreviewWindowShower : public PreviewShower {
public:
    PreviewWindowShower();
    ~PreviewWindowShower() override;

    void show(PreparedReport pages, const TfrReport& report) override;

    PreviewZoom zoom() const { return zoom_; }

    // The questions the preview asks and its "Error" boxes; not owned; none: the real ones.
    void setDialogs(PreviewDialogs* dialogs);
    void setMessages(ReportMessages* messages);

    // Where the placement is kept: an INI file; "" (the default) for the user's settings of the program.
    void setSettingsFile(const QString& path) { settingsFile_ = path; }

    // How the window is run once set up; the default shows it modally and returns when it closes.
    // Tests drive the window here instead.
    using Opener = std::function<void(PreviewWindow&)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }

private:
    std::unique_ptr<QSettings> settings() const;

    std::unique_ptr<PreviewDialogs> systemDialogs_;
    std::unique_ptr<ReportMessages> boxes_;
    PreviewDialogs* dialogs_;
    ReportMessages* messages_;
    PreviewZoom zoom_;
    QString settingsFile_;
    Opener opener_;
};

} // namespace report
