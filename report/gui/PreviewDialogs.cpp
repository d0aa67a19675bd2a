/*
 * Provides the preview's dialogs with Qt's standard widgets: file dialogs filtered to prepared
 * reports (*.frp), the find dialog, the print dialog and a not-found notice. Each method is modal
 * and returns when the user closes its dialog.
 */
#include "PreviewDialogs.h"

#include "FindDialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

QString filter()
{
    return QFileDialog::tr("Prepared reports (*.frp)");
}

} // namespace

bool SystemPreviewDialogs::hasPrinter() const
{
    // A printer counts as present when the system lists at least one name.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString SystemPreviewDialogs::openFileName(QWidget* parent)
{
    // Qt returns an empty string when the dialog is cancelled, which the interface passes on.
    return QFileDialog::getOpenFileName(parent, QFileDialog::tr("Open"), QString(), filter());
}

QString SystemPreviewDialogs::saveFileName(QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, QFileDialog::tr("Save"), QString(), filter());
}

std::optional<FindRequest> SystemPreviewDialogs::askFind(QWidget* parent, const FindRequest& last)
{
    FindDialog dialog(last, parent);
    // Cancel gives no request; OK gives the text and the check box as they were left.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.request();
}

bool SystemPreviewDialogs::choosePrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // Enables printing to a file, a page range, collation and the page-size choice. On OK,
    // QPrintDialog writes the choices into `printer`.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void SystemPreviewDialogs::notFound(QWidget* parent, const QString& text)
{
    // Translated in FindDialog's context, under the same title as the find dialog.
    QMessageBox::information(parent, FindDialog::tr("Find text"), FindDialog::tr("\"%1\" was not found.").arg(text));
}

} // namespace report
