#pragma once

#include <algorithm>
#include <string_view>

namespace dbase {

// Each caller pads or separates with its own characters (blanks, tabs, NUL fill), so the
// set is given, not fixed. The result views the same bytes as the input.
enum class TrimEnd { Left, Right, Both };

inline std::string_view trim(std::string_view s, std::string_view chars, TrimEnd ends = TrimEnd::Both)
{
    if (ends != TrimEnd::Right)
        s.remove_prefix(std::min(s.find_first_not_of(chars), s.size()));
    if (ends != TrimEnd::Left)
        s = s.substr(0, s.find_last_not_of(chars) + 1); // npos + 1 == 0: all trimmed
    return s;
}

} // namespace dbase
