#pragma once

#include "report/core/PreparedReport.h"
#include "report/core/ReportMessages.h"
#include "report/gui/PreviewDialogs.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace previewtest {

// Prepared A4 pages, one text line per entry of `lines` on each page: lines(page) gives them.
report::PreparedReport pages(int count, const std::function<std::vector<std::string>(int page)>& lines);
// Pages whose one line reads "Page N" (N from 1).
report::PreparedReport numberedPages(int count);

// Answers the preview's questions as a test sets them, and records what was asked.
class FakeDialogs : public report::PreviewDialogs {
public:
    bool printers = true;
    QString openName, saveName;
    std::vector<report::FindRequest> finds;          // answered in turn; none left: cancelled
    std::function<bool(QPrinter&)> onPrint;          // none: cancelled

    QStringList notFoundTexts;
    int printDialogs = 0;
    int proposedCopies = 0;
    bool proposedCollate = false;

    bool hasPrinter() const override { return printers; }
    QString openFileName(QWidget*) override { return openName; }
    QString saveFileName(QWidget*) override { return saveName; }
    std::optional<report::FindRequest> askFind(QWidget*, const report::FindRequest&) override;
    bool choosePrinter(QPrinter& printer, QWidget*) override;
    void notFound(QWidget*, const QString& text) override { notFoundTexts << text; }
};

// Records the "Error" boxes.
class FakeMessages : public report::ReportMessages {
public:
    std::vector<std::string> errors;
    void error(const std::string& text) override { errors.push_back(text); }
};

} // namespace previewtest
