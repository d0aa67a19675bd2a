#pragma once

#include <cstdint>
#include <string>

namespace dbase {

// One field descriptor of a table's header.
struct DbfField {
    std::string name;      // as stored (ASCII, usually upper case), NULs removed
    char type = 'C';       // 'C', 'N', 'F', 'D', 'L', or another letter for kinds we only list
    std::uint32_t offset = 0;  // from the start of the record; byte 0 is the deletion flag
    std::uint8_t length = 0;
    std::uint8_t decimals = 0;

    // C, N, F, D and L are read and written; any other type reads as NULL and refuses writes.
    bool supported() const { return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L'; }
};

} // namespace dbase
