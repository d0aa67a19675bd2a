#pragma once

#include "Value.h"

#include <string>
#include <string_view>

namespace report {

// How layout values read as text, under the regional settings.
class ValueText {
public:
    // The general form: numbers like a float field (15 significant digits), dates in the short
    // date format, the page count as kPageCountMark.
    static std::string show(const Value& value);
    // With a display format: for a number "#,##0.00" style (a comma asks for thousands
    // separators, the digits after the point fix the decimals); for a date the short date
    // format's letters (d, dd, M, MM, yy, yyyy). Texts, and an empty format, show as show().
    static std::string format(const Value& value, std::string_view displayFormat);
    static bool parseNumber(std::string_view text, double& out);
};

} // namespace report
