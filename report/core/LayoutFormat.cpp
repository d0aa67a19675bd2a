/*
 * Translates between the names used in the layout file and the band kinds, alignments, frames and
 * colours held in memory, for both the reader and the writer. Each enum maps through a small table
 * of value and name pairs, searched front to back. Frames are bit sets written as "all", "none" or
 * a comma list of sides, and colours are "#" followed by six or eight hex digits.
 */
#include "LayoutFormat.h"

#include "base/AsciiCase.h"

#include <charconv>

namespace report {

namespace {

template <class T>
struct Named {
    T value;
    const char* name;
};

// nameOf falls back to the first entry of a table, so the order here decides how a value missing
// from the table is written.
const Named<BandKind> bands[] = {
    {BandKind::ReportTitle, "title"},       {BandKind::PageHeader, "pageHeader"},
    {BandKind::MasterHeader, "masterHeader"}, {BandKind::MasterData, "masterData"},
    {BandKind::MasterFooter, "masterFooter"}, {BandKind::PageFooter, "pageFooter"},
    {BandKind::ReportSummary, "summary"}};
const Named<HAlign> hAligns[] = {{HAlign::Left, "left"}, {HAlign::Right, "right"}, {HAlign::Center, "center"}};
const Named<VAlign> vAligns[] = {{VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
const Named<std::uint8_t> sides[] = {{FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"}};

template <class T, std::size_t N>
const char* nameOf(const Named<T> (&table)[N], T value)
{
    for (const auto& e : table)
        if (e.value == value)
            return e.name;
    return table[0].name;
}

// Returns the value of the first entry whose name matches by base::equalNoCase, or nothing when
// none does; the reader treats nothing as damage.
template <class T, std::size_t N>
std::optional<T> valueOf(const Named<T> (&table)[N], std::string_view name)
{
    for (const auto& e : table)
        if (base::equalNoCase(name, e.name))
            return e.value;
    return std::nullopt;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const char* LayoutFormat::bandName(BandKind kind) { return nameOf(bands, kind); }
std::optional<BandKind> LayoutFormat::bandKind(std::string_view name) { return valueOf(bands, name); }
const char* LayoutFormat::hAlignName(HAlign a) { return nameOf(hAligns, a); }
std::optional<HAlign> LayoutFormat::hAlign(std::string_view name) { return valueOf(hAligns, name); }
const char* LayoutFormat::vAlignName(VAlign a) { return nameOf(vAligns, a); }
std::optional<VAlign> LayoutFormat::vAlign(std::string_view name) { return valueOf(vAligns, name); }

// Sides are listed in the order of the sides table: FrameLeft|FrameTop gives "left,top". When no
// side bit is set, the result is "none".
std::string LayoutFormat::frameName(std::uint8_t frame)
{
    if ((frame & FrameAll) == FrameAll)
        return "all";
    std::string out;
    for (const auto& s : sides)
        if (frame & s.value)
            out += (out.empty() ? "" : ",") + std::string(s.name);
    return out.empty() ? "none" : out;
}

// Each comma-separated part must name a side, or the whole name fails. Parts are OR-ed together,
// so "top,top" reads as top alone.
std::optional<std::uint8_t> LayoutFormat::frame(std::string_view name)
{
    if (base::equalNoCase(name, "all"))
        return FrameAll;
    if (base::equalNoCase(name, "none") || name.empty())
        return 0;
    std::uint8_t bits = 0;
    while (!name.empty()) {
        const std::size_t comma = name.find(',');
        const std::string_view part = name.substr(0, comma);
        const auto side = valueOf(sides, part);
        if (!side)
            return std::nullopt;
        bits |= *side;
        name = comma == std::string_view::npos ? std::string_view() : name.substr(comma + 1);
    }
    return bits;
}

// Opaque colours drop the alpha byte. to_chars writes lowercase hex without leading zeros, so the
// missing digits are padded: 0xFF0000FF keeps 0x0000FF, which is written "ff" and padded to
// "#0000ff". Eight digits cover 32 bits, so buf is always long enough.
std::string LayoutFormat::colorName(std::uint32_t argb)
{
    const bool opaque = (argb >> 24) == 0xFF;
    const std::size_t digits = opaque ? 6 : 8;
    char buf[8];
    const auto end = std::to_chars(buf, buf + sizeof buf, opaque ? argb & 0xFFFFFFu : argb, 16).ptr;
    const std::size_t written = static_cast<std::size_t>(end - buf);
    return "#" + std::string(digits - written, '0') + std::string(buf, written);
}

// The reverse of colorName: six digits get an opaque alpha added, so "#0000ff" reads as
// 0xFF0000FF. At most eight digits are read, so v cannot overflow.
std::optional<std::uint32_t> LayoutFormat::color(std::string_view name)
{
    if (name.size() != 7 && name.size() != 9)
        return std::nullopt;
    if (name[0] != '#')
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : name.substr(1)) {
        const int h = hexDigit(c);
        if (h < 0)
            return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(h);
    }
    return name.size() == 7 ? (v | 0xFF000000u) : v;
}

} // namespace report
