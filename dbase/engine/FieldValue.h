#pragma once

#include "ValueType.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dbase {

class DbfTable;

// One field of a record as SQL sees it: text (dates as YYYY-MM-DD), a REAL number, a logical as
// INTEGER 1 or 0, or NULL. The virtual table and the engine's own whole-table scan both read
// fields through this, so the two give the same values.
struct FieldValue {
    ValueType type = ValueType::Null;
    std::string text;         // Text
    double real = 0;          // Real
    std::int64_t integer = 0; // Integer

    void read(const DbfTable& table, std::size_t field, char fieldType, const std::uint8_t* record);
};

} // namespace dbase
