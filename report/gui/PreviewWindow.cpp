/*
 * Shows a set of prepared pages in a dialog that owns them and lends a pointer to them to its
 * PageView. Each toolbar button whose bit is set in the settings sends its click to one action
 * method. Those methods ask the user through the PreviewDialogs and report failures through the
 * ReportMessages. Load replaces the pages only after a file has been read in full, and Find
 * remembers its last request so that repeating it moves on past the current mark.
 */
#include "PreviewWindow.h"

#include "PageView.h"
#include "ReportPrinter.h"
#include "TfrReport.h"
#include "report/core/ReportError.h"
#include "report/core/ReportMessages.h"

#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace report {

// The pages are moved in and kept for the window's lifetime; copies and collate are only stored
// here, to be proposed later by printPages.
PreviewWindow::PreviewWindow(PreparedReport pages, const Settings& settings, PreviewDialogs& dialogs,
                             ReportMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , pages_(std::move(pages))
    , dialogs_(dialogs)
    , messages_(messages)
    , copies_(settings.copies)
    , collate_(settings.collate)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    // With an empty title the caption is just "Preview"; otherwise the title follows a dash, e.g.
    // "Preview - Sales".
    setWindowTitle(settings.title.isEmpty() ? tr("Preview") : tr("Preview - %1").arg(settings.title));
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);

    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    view_ = new PageView(this);
    view_->setWhatsThis(tr("The prepared pages. Page Up and Page Down turn the pages; Home and End go to the "
                           "first and the last page."));

    // A button exists only when its bit is set in settings.buttons; every other button pointer
    // stays nullptr, which chooseZoom checks and the button getters expose.
    if (settings.buttons & pbZoom) {
        zoom_ = addButton(settings.zoom.text(), tr("Zoom: shows the pages larger or smaller, or fitted to the "
                                                    "window's width, to one whole page or to two pages."));
        // InstantPopup opens the menu on any click, so the button itself carries no action and its
        // caption only names the zoom in use.
        zoom_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(zoom_);
        for (const PreviewZoom& choice : PreviewZoom::choices())
            menu->addAction(choice.text(), this, [this, choice] { chooseZoom(choice); });
        zoom_->setMenu(menu);
    }
    if (settings.buttons & pbLoad) {
        load_ = addButton(tr("Load"), tr("Load: shows the pages of a prepared-report file (*.frp) in place of "
                                         "these."));
        connect(load_, &QToolButton::clicked, this, &PreviewWindow::loadPages);
    }
    if (settings.buttons & pbSave) {
        save_ = addButton(tr("Save"), tr("Save: saves these pages as a prepared-report file (*.frp)."));
        connect(save_, &QToolButton::clicked, this, &PreviewWindow::savePages);
    }
    if (settings.buttons & pbPrint) {
        print_ = addButton(tr("Print"), tr("Print: prints these pages on a printer you choose."));
        // Print is disabled from the start when the dialogs report no printer.
        print_->setEnabled(dialogs_.hasPrinter());
        connect(print_, &QToolButton::clicked, this, &PreviewWindow::printPages);
    }
    if (settings.buttons & pbFind) {
        find_ = addButton(tr("Find"), tr("Find: marks the next place where a text stands in the pages."));
        connect(find_, &QToolButton::clicked, this, &PreviewWindow::findNext);
    }
    if (settings.buttons & pbHelp) {
        help_ = addButton(tr("Help"), tr("Help: click it, then click a part of this window to learn what it "
                                         "does."));
        connect(help_, &QToolButton::clicked, this, &PreviewWindow::showHelp);
    }
    if (settings.buttons & pbExit) {
        exit_ = addButton(tr("Exit"), tr("Exit: closes the preview (so do Esc and the window's close box)."));
        // Rejecting ends the dialog's exec(), the same way Esc and the close box do.
        connect(exit_, &QToolButton::clicked, this, &QDialog::reject);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    // Stretch factor 1 gives the page view all the height the toolbar does not use.
    layout->addWidget(view_, 1);
    resize(800, 600);

    view_->setZoom(settings.zoom);
    // The view holds a pointer into pages_, so pages_ must stay in place while the view can draw;
    // loadPages detaches the view before replacing it.
    view_->setPages(&pages_);
    view_->setFocus();
}

PreviewWindow::~PreviewWindow() = default;

QToolButton* PreviewWindow::addButton(const QString& text, const QString& help)
{
    auto* button = new QToolButton(toolBar_);
    button->setText(text);
    button->setWhatsThis(help);
    // Buttons never take keyboard focus, so the view keeps the Page Up, Page Down, Home and End
    // keys after a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    toolBar_->addWidget(button);
    return button;
}

PreviewZoom PreviewWindow::zoom() const
{
    return view_->zoom();
}

void PreviewWindow::chooseZoom(const PreviewZoom& zoom)
{
    view_->setZoom(zoom);
    // chooseZoom is public and can run when there is no Zoom button, so the caption is updated
    // only if the button exists.
    if (zoom_)
        zoom_->setText(zoom.text());
    // Listeners learn of every chosen zoom; the shower stores it for the next preview.
    emit zoomChosen(zoom);
}

void PreviewWindow::loadPages()
{
    const QString name = dialogs_.openFileName(this);
    if (name.isEmpty())
        return;
    try {
        // The file is read into a local first, so a throw leaves pages_ and the view as they were.
        PreparedReport loaded = PreparedReport::load(name.toStdString());
        // The view lets go of the old pages before they are overwritten by the move, so it never
        // points at pages being replaced.
        view_->setPages(nullptr);
        pages_ = std::move(loaded);
        view_->setPages(&pages_);
    } catch (const std::exception& error) {
        // The pages shown stay.
        messages_.error(error.what());
    }
}

// Keeps the directory part and swaps the last extension of the file name for ".frp":
// "/out/a.b/list.txt" gives "/out/a.b/list.frp", "list" gives "list.frp", and ".notes" has its dot
// at index 0, so it is kept whole as ".notes.frp".
QString PreviewWindow::savedName(const QString& chosen)
{
    const QFileInfo file(chosen);
    const QString name = file.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return chosen.left(chosen.size() - name.size()) + stem + QStringLiteral(".frp");
}

void PreviewWindow::savePages()
{
    const QString name = dialogs_.saveFileName(this);
    if (name.isEmpty())
        return;
    try {
        // A failed save is only reported; the pages shown are not affected.
        pages_.save(savedName(name).toStdString());
    } catch (const std::exception& error) {
        messages_.error(error.what());
    }
}

void PreviewWindow::printPages()
{
    // The print dialog is seeded with the stored copies and collating and with the whole range
    // from 1 to the page count; ReportPrinter then reads whatever the user left in the printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(copies_);
    printer.setCollateCopies(collate_);
    printer.setFromTo(1, pages_.pageCount());
    printer.setPrintRange(QPrinter::AllPages);
    if (!dialogs_.choosePrinter(printer, this))
        return;
    try {
        ReportPrinter::print(pages_, printer);
    } catch (const std::exception& error) {
        messages_.error(error.what());
    }
}

void PreviewWindow::findNext()
{
    const std::optional<FindRequest> request = dialogs_.askFind(this, lastFind_);
    // A cancelled question or an empty text does nothing, and lastFind_ keeps the earlier request.
    if (!request || request->text.isEmpty())
        return;
    // A search counts as a repeat only when both the text and the case flag match the previous
    // request.
    const bool again = lastFind_.text == request->text && lastFind_.caseSensitive == request->caseSensitive;
    lastFind_ = *request;

    // Go on after the mark left by the last search for the same text, else from the top of the page in view.
    TextPosition from{std::max(0, view_->currentPage()), 0, 0};
    // For a repeat with a mark, starting one offset past the marked hit stops the same hit from
    // being found again; e.g. a mark at offset 10 makes the search begin at 11.
    if (again && view_->mark()) {
        from = view_->mark()->at;
        from.offset += 1;
    }
    const std::optional<TextHit> hit = pages_.find(request->text.toStdString(), from, request->caseSensitive);
    if (!hit) {
        // A miss clears the mark, so the next Find for the same text starts again from the top of
        // the page in view.
        view_->clearMark();
        dialogs_.notFound(this, request->text);
        return;
    }
    view_->showHit(*hit);
}

void PreviewWindow::showHelp()
{
    // The next click on a control shows the text that setWhatsThis gave it in the constructor or
    // in addButton.
    QWhatsThis::enterWhatsThisMode();
}

} // namespace report
