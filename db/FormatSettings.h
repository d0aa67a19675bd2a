#pragma once

#include <string>

namespace db {

// The regional settings that field texts use. The program fills them from the user's locale
// (SystemFormatSettings); tests set them directly.
struct FormatSettings {
    std::string shortDateFormat = "yyyy-M-d"; // letters d, dd, M, MM, yy, yyyy; other characters literal
    char dateSeparator = '-';
    std::string decimalSeparator = ".";
    std::string groupSeparator = ","; // between groups of three digits, where a display format asks

    static const FormatSettings& current();
    static void setCurrent(const FormatSettings& settings);
};

} // namespace db
