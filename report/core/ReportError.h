#pragma once

#include <stdexcept>
#include <string>

namespace report {

// A failure of the report component; what() is the exact text (UTF-8) its message box shows.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure while pages are built: a value that cannot be worked out. The text names the failing
// object and gives the error's own message ("Memo3: ADOQuery1: Field 'AMT' not found").
class BuildError : public ReportError {
public:
    BuildError(const std::string& objectName, const std::string& message)
        : ReportError(objectName.empty() ? message : objectName + ": " + message), object_(objectName),
          message_(message)
    {
    }
    const std::string& objectName() const { return object_; }
    const std::string& message() const { return message_; }

private:
    std::string object_;
    std::string message_;
};

} // namespace report
