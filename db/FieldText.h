#pragma once

#include "FormatSettings.h"
#include "Value.h"

#include "dbase/codec/DbfValue.h"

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
    static bool validDate(const Date& d) { return dbase::validDate(d.year, d.month, d.day); }
    // The YYYY-MM-DD text dates take in SQL, and the date such a text starts with (false when it
    // starts with none).
    static std::string isoDate(const Date& d);
    static bool readIsoDate(std::string_view text, Date& out);
    static int thisYear();
};

} // namespace db
