/*
 * Keeps one process-wide display of errors in a function-local static; show() hands each error to
 * it, or writes the error's text to standard error while none is installed.
 */
#include "ErrorDisplay.h"

#include <cstdio>

namespace base {

namespace {

ErrorDisplay::Display& installed()
{
    static ErrorDisplay::Display display;
    return display;
}

} // namespace

void ErrorDisplay::install(Display display)
{
    installed() = std::move(display);
}

void ErrorDisplay::show(const std::exception& error)
{
    if (installed())
        installed()(error);
    else
        std::fprintf(stderr, "%s\n", error.what());
}

} // namespace base
