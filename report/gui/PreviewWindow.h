#pragma once

#include "PreviewDialogs.h"
#include "PreviewZoom.h"
#include "report/core/PreparedReport.h"

#include <QDialog>

#include <optional>

class QToolBar;
class QToolButton;

namespace report {

class PageView;
class ReportMessages;

// The "Preview" window: a top-level, modal window that owns the prepared pages it shows. Its
// toolbar holds, in this order and as far as `buttons` lists them (PreviewButton bits): Zoom
// (its caption is the current zoom; a menu of the ten choices), Load and Save of prepared-report
// files (".frp"), Print, Find, Help (what's-this help for the window's controls) and Exit. Exit,
// Esc and the close box close it. The pages cannot be changed here.
class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    struct Settings {
        QString title;               // the report's title; "" for none
        unsigned buttons = 0;        // PreviewButton bits
        PreviewZoom zoom;            // the zoom to open at
        int copies = 1;              // what the print dialog proposes
        bool collate = true;
    };

    PreviewWindow(PreparedReport pages, const Settings& settings, PreviewDialogs& dialogs, ReportMessages& messages,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const PreparedReport& pages() const { return pages_; }
    PageView* view() const { return view_; }
    PreviewZoom zoom() const;

    // The toolbar's buttons; nullptr for one that `buttons` leaves out.
    QToolButton* zoomButton() const { return zoom_; }
    QToolButton* loadButton() const { return load_; }
    QToolButton* saveButton() const { return save_; }
    QToolButton* printButton() const { return print_; }
    QToolButton* findButton() const { return find_; }
    QToolButton* helpButton() const { return help_; }
    QToolButton* exitButton() const { return exit_; }

    // What the buttons do.
    void chooseZoom(const PreviewZoom& zoom);
    void loadPages();
    void savePages();
    void printPages();
    void findNext();
    void showHelp();

    // The name a prepared report is saved under: the chosen name with its extension made ".frp".
    static QString savedName(const QString& chosen);

signals:
    void zoomChosen(const report::PreviewZoom& zoom);

private:
    QToolButton* addButton(const QString& text, const QString& help);

    PreparedReport pages_;
    PreviewDialogs& dialogs_;
    ReportMessages& messages_;
    int copies_;
    bool collate_;
    PageView* view_ = nullptr;
    QToolButton* zoom_ = nullptr;
    QToolButton* load_ = nullptr;
    QToolButton* save_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* find_ = nullptr;
    QToolButton* help_ = nullptr;
    QToolButton* exit_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    FindRequest lastFind_;
};

} // namespace report
