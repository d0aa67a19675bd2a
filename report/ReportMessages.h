#pragma once

#include <QtGlobal>

#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QMessageBox;
class QWidget;
QT_END_NAMESPACE

namespace report {

// The report component's own message boxes: captioned "Error", with the error icon.
class ReportMessages {
public:
    virtual void error(const std::string& text) = 0;
    // The same text, with what lies behind it for the user to unfold (the line of a layout file
    // and its fault). Messages that have no room for details show the text alone.
    virtual void detailedError(const std::string& text, const std::string& details)
    {
        (void)details;
        error(text);
    }
    virtual ~ReportMessages() = default;
};

// The real box: a modal QMessageBox captioned "Error" with the error icon and OK.
class BoxReportMessages : public ReportMessages {
public:
    void error(const std::string& text) override;
    void detailedError(const std::string& text, const std::string& details) override;

    // The box as it is shown, details folded under "Show Details..." when there are any.
    static std::unique_ptr<QMessageBox> box(const std::string& text, const std::string& details, QWidget* parent);
};

} // namespace report
