/*
 * Decodes one field of a raw record into the form SQLite takes: text, float, integer or NULL,
 * chosen by the field's type letter. Each field type is decoded by the matching DbfTable method.
 */
#include "FieldValue.h"

#include "DbfTable.h"

#include <sqlite3.h>

namespace dbase {

namespace {

// YYYY-MM-DD; the codec's dates have four-digit years.
void isoDate(const DbfDate& d, std::string& out)
{
    char iso[10];
    auto two = [](int v, char* p) {
        // For example, year 2023 gives "20" then "23", and month 7 gives "07". Only the last two
        // decimal digits of each part are written, and the ten bytes are copied without a
        // terminator.
        p[0] = static_cast<char>('0' + v / 10 % 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    two(d.year / 100, iso);
    two(d.year % 100, iso + 2);
    iso[4] = '-';
    two(d.month, iso + 5);
    iso[7] = '-';
    two(d.day, iso + 8);
    out.assign(iso, sizeof iso);
}

} // namespace

void FieldValue::read(const DbfTable& table, std::size_t field, char fieldType, const std::uint8_t* record)
{
    // A default FieldValue must read as SQL NULL, and the code relies on the value 5 for that.
    static_assert(SQLITE_NULL == 5, "FieldValue's default type");
    switch (fieldType) {
    case 'C':
        // Character fields are always text, even when blank. Each branch writes only the member
        // for its own type, so the others keep whatever an earlier read left there.
        table.decodeText(field, record, text);
        type = SQLITE_TEXT;
        return;
    case 'N':
    case 'F':
        // A number that does not decode, such as a blank field, becomes NULL.
        type = table.decodeNumber(field, record, real) ? SQLITE_FLOAT : SQLITE_NULL;
        return;
    case 'D': {
        DbfDate d;
        if (table.decodeDate(field, record, d)) {
            // Dates go to SQLite as ISO text, so they compare and sort correctly as strings.
            isoDate(d, text);
            type = SQLITE_TEXT;
        } else {
            type = SQLITE_NULL;
        }
        return;
    }
    case 'L': {
        bool b;
        if (table.decodeLogical(field, record, b)) {
            integer = b ? 1 : 0;
            type = SQLITE_INTEGER;
        } else {
            type = SQLITE_NULL;
        }
        return;
    }
    default:
        type = SQLITE_NULL; // memo and other kinds are listed but not read
        return;
    }
}

} // namespace dbase
