#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace db {

// Texts as the ANSI code page (936, GBK) holds them. The program keeps texts in UTF-8; field
// sizes count bytes of code page 936, where a Chinese character takes two.
class AnsiText {
public:
    // The text as a field of `size` bytes holds it: a character the code page lacks becomes
    // "?", the text ends before its first NUL, and it is cut to at most `size` bytes without
    // splitting a double-byte character.
    static std::string fit(std::string_view utf8, int size);
    // True when fit() would return the text unchanged (inline for ASCII that fits).
    static bool fits(std::string_view utf8, int size)
    {
        if (static_cast<std::ptrdiff_t>(utf8.size()) <= size && plainAscii(utf8))
            return true;
        return fitsAny(utf8, size);
    }
    // Bytes in code page 936; a character the code page lacks counts one ("?").
    static int byteLength(std::string_view utf8);

private:
    static bool fitsAny(std::string_view utf8, int size);

    // Every byte 1..0x7F, eight at a time: a byte 0 or from 0x80 sets its top bit in
    // (w - 0x01..) | w, and a borrow only ever starts at a byte that is flagged itself.
    static bool plainAscii(std::string_view s)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t bad = 0;
        if (n >= 8) {
            std::uint64_t w;
            for (std::size_t i = 0; i + 8 <= n; i += 8) {
                std::memcpy(&w, p + i, 8);
                bad |= (w - ones) | w;
            }
            std::memcpy(&w, p + n - 8, 8); // the last eight, overlapping
            bad |= (w - ones) | w;
        } else if (n >= 4) {
            std::uint32_t lo, hi; // the first and the last four, overlapping
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            const std::uint64_t w = lo | (std::uint64_t(hi) << 32);
            bad = (w - ones) | w;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned c = static_cast<unsigned char>(p[i]);
                bad |= (c - 1u) | c;
            }
        }
        return (bad & tops) == 0;
    }
};

} // namespace db
