/*
 * Reports errors in modal message boxes. error() passes empty details to detailedError(), which
 * builds the box with box() and runs it over the application's active window.
 */
#include "BoxReportMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace report {

void BoxReportMessages::error(const std::string& text)
{
    detailedError(text, {});
}

void BoxReportMessages::detailedError(const std::string& text, const std::string& details)
{
    // exec() blocks until OK is pressed. The temporary unique_ptr then deletes the box. With no
    // active window, the box has no parent.
    box(text, details, QApplication::activeWindow())->exec();
}

std::unique_ptr<QMessageBox> BoxReportMessages::box(const std::string& text, const std::string& details, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text),
                                             QMessageBox::Ok, parent);
    if (!details.empty())
        box->setDetailedText(QString::fromStdString(details));
    return box;
}

} // namespace report
