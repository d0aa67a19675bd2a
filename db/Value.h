#pragma once

#include <string>
#include <variant>

namespace db {

// A calendar date without time.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// One field value as it crosses the provider interface: NULL, text (UTF-8), number or date.
using Value = std::variant<std::monostate, std::string, double, Date>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

} // namespace db
