#pragma once

namespace dbase {

// The kind of a value of a result row, as SQL sees it.
enum class ValueType { Null, Integer, Real, Text };

} // namespace dbase
