#pragma once

#include "PreparedReport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace report {

// What a prepared report holds, as the page store keeps it and the file carries it: the shared
// tables, each page's size and place, and the packed blocks of page bytes.
struct PreparedPages {
    struct Block {
        std::string packed;
        std::uint32_t rawSize = 0;
    };
    std::vector<DrawStyle> styles;
    std::vector<std::string> pictures;
    std::vector<PageSize> sizes;           // the distinct page sizes
    std::vector<std::uint16_t> pageSize;   // per page, into sizes
    std::vector<std::uint32_t> pageOffset; // per page, into its block's unpacked bytes
    std::vector<Block> blocks;
    std::size_t pictureBytes = 0;
};

} // namespace report
