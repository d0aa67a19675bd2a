#pragma once

#include <QString>

namespace window {

// The window asks for Windows fonts ("隶书", "新宋体", "MS Sans Serif") that a Linux desktop
// lacks; they are mapped to an installed Chinese face so the captions show in a Chinese face
// whatever the locale.
class FontMapping {
public:
    static void install(); // once per process; later calls do nothing
    static QString face(); // the face the missing fonts map to
};

} // namespace window
