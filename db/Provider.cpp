/*
 * Defines the Provider destructor out of line and maps each column kind to its name in error
 * messages. Other, and any value not listed, gives "Variant".
 */
#include "Provider.h"

namespace db {

Provider::~Provider() = default;

const char* columnKindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return "String";
    case ColumnKind::Date: return "Date";
    case ColumnKind::Float: return "Float";
    case ColumnKind::Boolean: return "Boolean";
    case ColumnKind::Integer: return "Integer";
    case ColumnKind::Other: break;
    }
    return "Variant";
}

} // namespace db
