#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace base {

// Each caller pads or separates with its own characters (blanks, tabs, NUL fill), so the
// set is given, not fixed. The result views the same bytes as the input.
enum class TrimEnd { Left, Right, Both };

namespace detail {

// Always inlined, so a caller's constant set becomes plain comparisons. The sets are a few
// characters long and the padding runs long: find_first_not_of would call memchr per byte.
[[gnu::always_inline]] inline bool inSet(char c, std::string_view chars)
{
    for (const char x : chars)
        if (x == c)
            return true;
    return false;
}

// Eight bytes at a time over a run of the set's first character (the usual padding), then byte
// by byte over the rest of the set.
[[gnu::always_inline]] inline bool allOf(const char* p, std::uint64_t pattern)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word == pattern;
}

} // namespace detail

[[gnu::always_inline]] inline std::string_view trim(std::string_view s, std::string_view chars, TrimEnd ends = TrimEnd::Both)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (chars.empty())
        return s;
    const std::uint64_t pad = 0x0101010101010101ull * static_cast<unsigned char>(chars.front());
    if (ends != TrimEnd::Right) {
        while (e - b >= 8 && detail::allOf(b, pad))
            b += 8;
        while (b < e && detail::inSet(*b, chars))
            ++b;
    }
    if (ends != TrimEnd::Left) {
        while (e - b >= 8 && detail::allOf(e - 8, pad))
            e -= 8;
        while (e > b && detail::inSet(e[-1], chars))
            --e;
    }
    return {b, static_cast<std::size_t>(e - b)};
}

} // namespace base
