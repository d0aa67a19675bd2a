#pragma once

#include "base/ErrorDisplay.h"

#include <stdexcept>
#include <string>

namespace bench {

// Takes the place of the error box while it lives and keeps the first error shown, so that a run
// that showed one is reported as failed rather than timed.
class FirstError {
public:
    FirstError()
    {
        base::ErrorDisplay::install([this](const std::exception& error) {
            if (text.empty())
                text = error.what();
        });
    }
    ~FirstError() { base::ErrorDisplay::install({}); }
    FirstError(const FirstError&) = delete;
    FirstError& operator=(const FirstError&) = delete;

    bool none() const { return text.empty(); }
    void check(const std::string& what) const
    {
        if (!text.empty())
            throw std::runtime_error(what + ": " + text);
    }

    std::string text;
};

} // namespace bench
