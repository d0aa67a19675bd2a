/*
 * Turns layout values into text under the current regional settings. show() gives the general form
 * of each kind. format() applies a display format to numbers and dates and falls back to show()
 * for everything else. parseNumber() reads a number back with the same decimal separator. Each
 * call reads db::FormatSettings::current() afresh, so a change of settings shows in the next call.
 */
#include "ValueText.h"

#include "PreparedReport.h"

#include "db/FieldText.h"
#include "db/FormatSettings.h"

#include <charconv>
#include <cmath>

namespace report {

std::string ValueText::show(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Text: return value.text;
    case Value::Kind::Number:
        return db::FieldText::formatFloat(value.number, db::FormatSettings::current().decimalSeparator);
    case Value::Kind::Date: return db::FieldText::formatDate(value.date, db::FormatSettings::current());
    // One mark character stands for the total page count, which is unknown until the page is
    // painted.
    case Value::Kind::PageCount: return std::string(1, kPageCountMark);
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}

std::string ValueText::format(const Value& value, std::string_view displayFormat)
{
    if (displayFormat.empty() || value.kind == Value::Kind::Text || value.kind == Value::Kind::PageCount)
        return show(value);
    if (value.kind == Value::Kind::Date) {
        // The display format replaces the short date format in a copy of the settings, so
        // formatDate reads its letters.
        db::FormatSettings settings = db::FormatSettings::current();
        settings.shortDateFormat = std::string(displayFormat);
        return db::FieldText::formatDate(value.date, settings);
    }
    const std::size_t point = displayFormat.find('.');
    // A comma anywhere before the first '.' asks for grouping. Each '0' or '#' after the point
    // counts as a decimal. For "#,##0.00" that is grouping on with 2 decimals; with no point there
    // are 0 decimals.
    const bool grouping = displayFormat.substr(0, point).find(',') != std::string_view::npos;
    int decimals = 0;
    if (point != std::string_view::npos)
        for (char c : displayFormat.substr(point + 1))
            if (c == '0' || c == '#')
                ++decimals;
    // The count is capped at 15, so the fixed output fits the 64-byte buffer.
    decimals = std::min(decimals, 15);
    // Infinities, NaN and magnitudes of 1e15 or more take the general form instead.
    if (!std::isfinite(value.number) || std::fabs(value.number) >= 1e15)
        return show(value);
    // Halves round away from zero, as people round money.
    double rounded = value.number;
    const double scale = std::pow(10.0, decimals);
    // Rounding is skipped once the scaled value passes 9e15, where a double no longer holds every
    // integer. With 0 decimals, 2.5 rounds to 3 and -2.5 to -3.
    if (std::fabs(value.number) * scale < 9e15)
        rounded = std::round(value.number * scale) / scale;
    // to_chars writes a '.' whatever the C library's locale; the user's separators come after.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    std::string digits(buf, written.ptr);
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
        // A value that rounds to zero, such as -0.001 at 2 decimals (written "-0.00"), loses its
        // minus.
        if (digits.find_first_not_of("0.") == std::string::npos)
            sign.clear(); // no "-0.00"
    }
    const db::FormatSettings& settings = db::FormatSettings::current();
    const std::size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    if (grouping) {
        std::string grouped;
        const int n = static_cast<int>(whole.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes before each digit that leaves a multiple of three digits after it.
            // "1234567" (n = 7) gets separators before i = 1 and i = 4, giving 1,234,567.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += settings.groupSeparator;
            grouped += whole[i];
        }
        whole = std::move(grouped);
    }
    std::string out = sign + whole;
    // With 0 decimals there is no fraction and so no decimal separator.
    if (!fraction.empty())
        out += settings.decimalSeparator + fraction;
    return out;
}

bool ValueText::parseNumber(std::string_view text, double& out)
{
    // Delegates to the field parser with the current decimal separator and returns its success
    // flag.
    return db::FieldText::parseFloat(text, db::FormatSettings::current().decimalSeparator, out);
}

} // namespace report
