#pragma once

#include "FormatSettings.h"
#include "Value.h"

#include <string>
#include <string_view>

namespace db {

// How field values read as text and are read back from typed text, under the regional settings.
class FieldText {
public:
    // General format, at most 15 significant digits; plain notation from 0.0001 to below 1E15,
    // exponent notation (1E15, 1.5E-5) otherwise; no thousands separator.
    static std::string formatFloat(double value, std::string_view decimalSeparator);
    // The short date format: d, dd, M, MM, yy, yyyy; quoted text and other characters literal.
    static std::string formatDate(const Date& date, const FormatSettings& settings);

    // Blanks around, an optional sign, digits with an optional decimal separator (one digit at
    // least), an optional E or e with a signed whole exponent. False when the text is no number.
    static bool parseFloat(std::string_view text, std::string_view decimalSeparator, double& out);
    // Parts in the short date format's order, split at the date separator. A year of one or two
    // digits takes the century of `reference` when its year ends in those digits (so a date read
    // and written back keeps its century), else the one that puts it within 50 years of
    // `currentYear`. Two parts are day and month of the current year. False when no date.
    static bool parseDate(std::string_view text, const FormatSettings& settings, const Date* reference,
                          int currentYear, Date& out);

    // Inline: every date a result holds passes here.
    static bool validDate(const Date& d)
    {
        if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
            return false;
        constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (d.day <= days[d.month - 1])
            return true;
        const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
        return d.month == 2 && leap && d.day == 29;
    }
    static int thisYear();
};

} // namespace db
