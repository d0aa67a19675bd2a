#pragma once

#include "dbase/codec/DbfValue.h"

#include <string>
#include <variant>

namespace db {

// A calendar date without time: the engine's own, so dates pass between the layers unchanged.
using Date = dbase::DbfDate;

// One field value as it crosses the provider interface: NULL, text (UTF-8), number or date.
using Value = std::variant<std::monostate, std::string, double, Date>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

} // namespace db
