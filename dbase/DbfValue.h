#pragma once

#include <cstdint>
#include <string>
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

} // namespace dbase
