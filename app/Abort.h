#pragma once

#include <exception>

namespace app {

// The silent kind of error: it ends the handler that raised it and shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

} // namespace app
