#pragma once

#include <QString>

#include <functional>

namespace grid {

// The question asked before a row is deleted: a real OK/Cancel box, or what a test installs.
class DeleteQuestion {
public:
    using Answer = std::function<bool(const QString& title, const QString& text)>;
    static void install(Answer answer); // empty: the real box
    static bool ask();                  // true when the deletion may go on
};

} // namespace grid
