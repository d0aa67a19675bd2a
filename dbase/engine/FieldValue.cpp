/*
 * Turns one field of a raw record into its SQL value: the field's type letter picks the DbfTable
 * decoder and which member (text, real or integer) to fill. Only the member that type names is
 * set; the others may keep what an earlier read left there.
 */
#include "FieldValue.h"

#include "dbase/codec/DbfTable.h"

namespace dbase {

void FieldValue::read(const DbfTable& table, std::size_t field, char fieldType, const std::uint8_t* record)
{
    switch (fieldType) {
    case 'C':
        table.decodeText(field, record, text);
        type = ValueType::Text;
        return;
    case 'N':
    case 'F':
        // A number the codec cannot decode reads as NULL, not 0.
        type = table.decodeNumber(field, record, real) ? ValueType::Real : ValueType::Null;
        return;
    case 'D': {
        DbfDate d;
        if (table.decodeDate(field, record, d)) {
            // Ten characters, YYYY-MM-DD; assign copies by length, so no terminator is needed.
            char iso[10];
            writeIsoDate(d.year, d.month, d.day, iso);
            text.assign(iso, sizeof iso);
            type = ValueType::Text;
        } else {
            type = ValueType::Null;
        }
        return;
    }
    case 'L': {
        bool b;
        // A logical the codec cannot decode reads as NULL.
        if (table.decodeLogical(field, record, b)) {
            integer = b ? 1 : 0;
            type = ValueType::Integer;
        } else {
            type = ValueType::Null;
        }
        return;
    }
    default:
        type = ValueType::Null; // memo and other kinds are listed but not read
        return;
    }
}

} // namespace dbase
