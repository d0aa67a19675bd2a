#pragma once

#include <exception>
#include <functional>

namespace base {

// The one boundary for errors at our own edges with Qt: event handlers, slots and the calls of
// the window's handlers catch here, so no error travels through Qt's frames. The error goes to
// the display the application installs (its error box); the layers below the application
// report through it without knowing the box.
class ErrorDisplay {
public:
    using Display = std::function<void(const std::exception& error)>;

    // Installed once by the application; empty: errors are written to the standard error.
    static void install(Display display);
    static void show(const std::exception& error);

    // Runs `body`; an error leaving it is shown. False when it ended with an error.
    template <class Body>
    static bool guard(Body&& body)
    {
        try {
            body();
            return true;
        } catch (const std::exception& error) {
            show(error);
            return false;
        }
    }
};

} // namespace base
