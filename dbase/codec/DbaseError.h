#pragma once

#include <stdexcept>
#include <string>

namespace dbase {

// Every failure of the dBASE engine; what() is the exact text shown to the user (UTF-8).
class DbaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dbase
