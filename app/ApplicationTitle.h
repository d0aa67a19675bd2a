#pragma once

#include <QString>

namespace app {

// The application title: the executable's file name, cut at its first "." and lower-cased after
// the first character.
class ApplicationTitle {
public:
    // The title for an executable path ("/opt/x/LOOKUP.EXE" gives "Lookup").
    static QString fromPath(const QString& path);
    // The running program's title, worked out once from /proc/self/exe.
    static const QString& current();
    // The running program's file name, whole.
    static QString executableFileName();
};

} // namespace app
