#pragma once

#include "Layout.h"

#include <optional>
#include <string>
#include <string_view>

namespace report {

// The names the layout file gives to band kinds, alignments and frames, shared by its reader and
// its writer.
class LayoutFormat {
public:
    static const char* bandName(BandKind kind);
    static std::optional<BandKind> bandKind(std::string_view name);
    static const char* hAlignName(HAlign a);
    static std::optional<HAlign> hAlign(std::string_view name);
    static const char* vAlignName(VAlign a);
    static std::optional<VAlign> vAlign(std::string_view name);
    static std::string frameName(std::uint8_t frame);          // "all", "none", "left,top"
    static std::optional<std::uint8_t> frame(std::string_view name);
    static std::string colorName(std::uint32_t argb);          // "#rrggbb" or "#aarrggbb"
    static std::optional<std::uint32_t> color(std::string_view name);
};

} // namespace report
