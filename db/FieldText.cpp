/*
 * Converts between field values and text without the C locale. formatFloat and parseFloat use
 * std::to_chars and std::from_chars with a given decimal separator. formatDate and parseDate
 * follow the short date format and date separator of FormatSettings. isoDate and readIsoDate
 * handle the fixed ten-character ISO form through the dbase codec. Two-digit years are resolved
 * against a reference date or a window around the current year.
 */
#include "FieldText.h"

#include "base/Trim.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace db {

std::string FieldText::formatFloat(double value, std::string_view sep)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    // 15 significant digits, rounded, independent of the C locale.
    char buf[64];
    // Up to 15 significant digits: plain notation for exponents -4 to 14, else mantissa, "E" and
    // exponent. With sep ",", 1234.5 gives "1.23450000000000e+03", digits "12345", exponent 3 and
    // intLen 4, so "1234,5". 0.00012 gives digits "12" and exponent -4, so "0,00012". 1e20 gives
    // "1E20".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view s(buf, res.ptr - buf);
    std::string out;
    if (s.front() == '-') {
        out.push_back('-');
        s.remove_prefix(1);
    }
    const auto e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    std::string_view es = s.substr(e + 1);
    // from_chars rejects a leading plus, so "+03" is stripped to "03"; a minus stays and parses,
    // giving -4 from "-04".
    if (!es.empty() && es.front() == '+')
        es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exponent);
    // Trailing zeros of the mantissa are dropped, keeping at least one digit.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            // When every digit lies left of the separator, zeros pad up to the integer length:
            // 1.5e5 has digits "15" and intLen 6, giving "150000".
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += sep;
                out += digits.substr(intLen);
            }
        } else {
            out += '0';
            out += sep;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits.front();
        if (digits.size() > 1) {
            out += sep;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

namespace {

void appendNumber(std::string& out, int value, int width)
{
    // Left-pads with zeros to width; a wider number is kept whole.
    std::string d = std::to_string(value);
    if (static_cast<int>(d.size()) < width)
        out.append(width - d.size(), '0');
    out += d;
}

// The order of day (d), month (M) and year (y) in a short date format.
std::string dateOrder(const std::string& format)
{
    std::string order;
    bool quoted = false;
    for (char c : format) {
        if (c == '\'' || c == '"') {
            quoted = !quoted;
            continue;
        }
        // Letters inside quotes are literal, and only the first occurrence of each counts, so
        // "dd/MM/yyyy" gives "dMy".
        if (!quoted && (c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos)
            order.push_back(c);
    }
    // Letters the format lacks are appended in y, M, d order, so the order always holds all three.
    for (char c : std::string("yMd"))
        if (order.find(c) == std::string::npos)
            order.push_back(c);
    return order;
}

} // namespace

std::string FieldText::formatDate(const Date& date, const FormatSettings& settings)
{
    const std::string& f = settings.shortDateFormat;
    std::string out;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // format.
        if (c == '\'' || c == '"') {
            const auto end = f.find(c, i + 1);
            const auto stop = end == std::string::npos ? f.size() : end;
            out.append(f, i + 1, stop - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        }
        if (c != 'd' && c != 'M' && c != 'y') {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        i += n;
        // One letter gives no padding, two or more give two digits for day and month, so day 5
        // under "dd" is "05". A year of one or two letters gives its last two digits; three or
        // more give the full year padded to four.
        if (c == 'd')
            appendNumber(out, date.day, n >= 2 ? 2 : 1);
        else if (c == 'M')
            appendNumber(out, date.month, n >= 2 ? 2 : 1);
        else if (n <= 2)
            appendNumber(out, date.year % 100, 2);
        else
            appendNumber(out, date.year, 4);
    }
    return out;
}

bool FieldText::parseFloat(std::string_view text, std::string_view sep, double& out)
{
    // Accepts an optional sign, digits, the separator with more digits, then an optional exponent,
    // rebuilt with '.' for from_chars. With sep ",", " -1,5e3 " becomes "-1.5e3", read as -1500. A
    // leading '+' is dropped because from_chars does not accept it.
    std::string_view s = base::trim(text, " ");
    std::string plain;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            plain.push_back('-');
        ++i;
    }
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        plain.push_back(s[i++]);
        ++digits;
    }
    if (!sep.empty() && s.substr(i, sep.size()) == sep) {
        i += sep.size();
        plain.push_back('.');
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain.push_back(s[i++]);
            ++digits;
        }
    }
    // At least one digit before or after the separator is needed, so "," alone fails but ",5"
    // reads 0.5.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        plain.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain.push_back(s[i++]);
        int expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain.push_back(s[i++]);
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as a thousands separator or letters, fails the parse.
    if (i != s.size())
        return false;
    // from_chars reads the plain form whatever the C locale is.
    const char* b = plain.data();
    const char* e = b + plain.size();
    double v = 0;
    auto res = std::from_chars(b, e, v);
    // A value out of range makes from_chars report an error, so it fails too.
    if (res.ec != std::errc() || res.ptr != e)
        return false;
    out = v;
    return true;
}

std::string FieldText::isoDate(const Date& d)
{
    // The buffer is ten bytes, and all ten are kept in the result.
    char iso[10];
    dbase::writeIsoDate(d.year, d.month, d.day, iso);
    return std::string(iso, sizeof iso);
}

bool FieldText::readIsoDate(std::string_view text, Date& out)
{
    // Only the first ten characters are read, so any text after them is ignored; the result must
    // also pass validDate.
    return text.size() >= 10 && dbase::readIsoDate(text.substr(0, 10), out.year, out.month, out.day) && validDate(out);
}

int FieldText::thisYear()
{
    const auto now = std::chrono::system_clock::now();
    // The year of the current date in UTC, since system_clock counts UTC.
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
    return static_cast<int>(ymd.year());
}

bool FieldText::parseDate(std::string_view text, const FormatSettings& settings, const Date* reference,
                          int currentYear, Date& out)
{
    std::string_view s = base::trim(text, " ");
    std::vector<std::string_view> parts;
    const char sep = settings.dateSeparator;
    // Splits on the date separator, trimming blanks around each part; an empty part stays and
    // fails below.
    for (;;) {
        const auto p = s.find(sep);
        parts.push_back(base::trim(s.substr(0, p), " "));
        if (p == std::string_view::npos)
            break;
        s.remove_prefix(p + 1);
    }
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    std::string order = dateOrder(settings.shortDateFormat);
    // With two parts the year is left out of the order, so d.year stays currentYear.
    if (parts.size() == 2)
        order.erase(order.find('y'), 1);
    Date d;
    int yearDigits = 4;
    d.year = currentYear;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        // A year part takes up to four digits, day and month up to two; any non-digit fails.
        const std::size_t maxDigits = order[k] == 'y' ? 4 : 2;
        if (part.empty() || part.size() > maxDigits)
            return false;
        int v = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        if (order[k] == 'd')
            d.day = v;
        else if (order[k] == 'M')
            d.month = v;
        else {
            d.year = v;
            yearDigits = static_cast<int>(part.size());
        }
    }
    // For one- or two-digit years, a valid reference whose year ends in the same two digits gives
    // its full year. Otherwise currentYear's century is used and moved into the window from
    // currentYear-50 to currentYear+49. With currentYear 2030, "85" gives 2085, which is above
    // 2079, so it becomes 1985.
    if (yearDigits <= 2) {
        const int yy = d.year;
        if (reference && validDate(*reference) && reference->year % 100 == yy) {
            d.year = reference->year;
        } else {
            d.year = currentYear / 100 * 100 + yy;
            if (d.year > currentYear + 49)
                d.year -= 100;
            else if (d.year < currentYear - 50)
                d.year += 100;
        }
    }
    // The assembled date must pass validDate; out is left untouched on any failure.
    if (!validDate(d))
        return false;
    out = d;
    return true;
}

} // namespace db
