#pragma once

#include <stdexcept>
#include <string>

namespace db {

// A failure of the data-access layer or of its provider; what() is the exact text (UTF-8) the
// error box shows. The layer's own messages start with the query's name, a colon and a blank.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace db
