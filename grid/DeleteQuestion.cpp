/*
 * Asks whether a row may be deleted. An installed answer function takes the question when one is
 * set; otherwise a modal OK/Cancel message box does.
 */
#include "DeleteQuestion.h"

#include <QMessageBox>

namespace grid {

namespace {

DeleteQuestion::Answer& installed()
{
    static DeleteQuestion::Answer answer;
    return answer;
}

bool askWithBox(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void DeleteQuestion::install(Answer answer)
{
    installed() = std::move(answer);
}

bool DeleteQuestion::ask()
{
    const QString title = QStringLiteral("Confirm");
    const QString text = QStringLiteral("Delete record?");
    // An empty installed function falls back to the box. Both paths get the same title and text.
    return installed() ? installed()(title, text) : askWithBox(title, text);
}

} // namespace grid
