#pragma once

#include <string>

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

} // namespace report
