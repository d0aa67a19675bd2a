#pragma once

#include "PreparedPages.h"

#include <string>
#include <string_view>

namespace report {

// The prepared-report file (".frp"): a magic and a version, the style, picture and page-size
// tables, the pages' sizes, the packed blocks and a CRC-32 of all before it. Version 1 packed
// the blocks with zlib; it is still read, and its blocks are packed anew as the current ones.
class PreparedReportFile {
public:
    // `openBlock`: the unpacked bytes of a block not yet packed (a report still being built).
    static std::string write(const PreparedPages& pages, std::string_view openBlock);
    // Throws ReportError naming `name` when the bytes are no sound prepared-report file; every
    // page is checked, so that showing it later cannot fail.
    static PreparedPages read(std::string_view bytes, const std::string& name);
};

} // namespace report
