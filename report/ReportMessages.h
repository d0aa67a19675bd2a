#pragma once

#include <string>

namespace report {

// The report component's own message boxes: captioned "Error", with the error icon.
class ReportMessages {
public:
    virtual void error(const std::string& text) = 0;
    virtual ~ReportMessages() = default;
};

// The real box: a modal QMessageBox captioned "Error" with the error icon and OK.
class BoxReportMessages : public ReportMessages {
public:
    void error(const std::string& text) override;
};

} // namespace report
