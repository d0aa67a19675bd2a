#pragma once

#include <cstddef>
#include <string_view>

namespace dbase {

// Each caller pads or separates with its own characters (blanks, tabs, NUL fill), so the
// set is given, not fixed. The result views the same bytes as the input.
enum class TrimEnd { Left, Right, Both };

namespace detail {

// The sets are a few characters long and the padding runs are long: one plain comparison per
// character of the set beats find_first_not_of's call into memchr for every padding byte.
inline bool inSet(char c, std::string_view chars)
{
    for (const char x : chars)
        if (x == c)
            return true;
    return false;
}

} // namespace detail

inline std::string_view trim(std::string_view s, std::string_view chars, TrimEnd ends = TrimEnd::Both)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (ends != TrimEnd::Right)
        while (b < e && detail::inSet(*b, chars))
            ++b;
    if (ends != TrimEnd::Left)
        while (e > b && detail::inSet(e[-1], chars))
            --e;
    return {b, static_cast<std::size_t>(e - b)};
}

} // namespace dbase
