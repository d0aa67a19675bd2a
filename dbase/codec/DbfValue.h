#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace dbase {

struct DbfDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const DbfDate&, const DbfDate&) = default;
};

// One field value as it crosses the codec: NULL, text (UTF-8), number, date or logical.
using DbfValue = std::variant<std::monostate, std::string, double, DbfDate, bool>;

inline bool isNull(const DbfValue& v) { return std::holds_alternative<std::monostate>(v); }

// A date of the calendar: years 1 to 9999, each month's days, February's 29th in leap years.
inline bool validDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day <= days[month - 1])
        return true;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap && day == 29;
}

// Dates in SQL are text YYYY-MM-DD. Writes its ten characters at out (a four-digit year).
inline void writeIsoDate(int year, int month, int day, char* out)
{
    auto two = [](int v, char* p) {
        p[0] = static_cast<char>('0' + v / 10 % 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    two(year / 100, out);
    two(year % 100, out + 2);
    out[4] = '-';
    two(month, out + 5);
    out[7] = '-';
    two(day, out + 8);
}

// Exactly YYYY-MM-DD in digits; the parts are not checked against the calendar.
inline bool readIsoDate(std::string_view s, int& year, int& month, int& day)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    auto digit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0'; };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
    const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
    if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9))
        return false;
    year = static_cast<int>(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
    month = static_cast<int>(m0 * 10 + m1);
    day = static_cast<int>(d0 * 10 + d1);
    return true;
}

} // namespace dbase
