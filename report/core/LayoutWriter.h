#pragma once

#include "Layout.h"

#include <string>

namespace report {

// Writes a layout in the format LayoutReader reads, at the current format version.
class LayoutWriter {
public:
    static std::string write(const Layout& layout);
};

} // namespace report
