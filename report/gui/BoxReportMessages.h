#pragma once

#include "report/core/ReportMessages.h"

#include <QtGlobal>

#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QMessageBox;
class QWidget;
QT_END_NAMESPACE

namespace report {

// The real box: a modal QMessageBox captioned "Error" with the error icon and OK.
class BoxReportMessages : public ReportMessages {
public:
    void error(const std::string& text) override;
    void detailedError(const std::string& text, const std::string& details) override;

    // The box as it is shown, details folded under "Show Details..." when there are any.
    static std::unique_ptr<QMessageBox> box(const std::string& text, const std::string& details, QWidget* parent);
};

} // namespace report
