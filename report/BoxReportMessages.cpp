/*
 * Shows an error text to the user in a modal critical message box over the active window and waits
 * until it is closed.
 */
#include "ReportMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace report {

void BoxReportMessages::error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace report
