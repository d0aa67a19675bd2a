#pragma once

#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

// The kind of a result column as the provider reports it.
enum class ColumnKind { Text, Date, Float, Boolean, Integer, Other };

// "String", "Date", "Float", "Boolean", "Integer", "Variant": the names errors use.
const char* columnKindName(ColumnKind kind);

struct ProviderColumn {
    std::string name;    // as the result names it
    ColumnKind kind = ColumnKind::Other;
    std::string table;   // origin table; empty for a computed column
    std::string origin;  // origin column of that table; empty for a computed column
    int size = 0;        // text width in bytes, when known
};

// One value of a row as the provider delivers it. Text is a view that lives only for the call,
// so no per-cell objects are made.
struct Cell {
    enum Type : std::uint8_t { Null, Text, Number, Date } type = Null;
    std::string_view text;   // Text (UTF-8)
    double number = 0;       // Number
    db::Date date;           // Date
};

// Receives one result as the provider streams it: the columns, then the rows one call each.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    // updatableTable: the table rows can be written back to; empty when the result is not
    // updatable. No columns: the text gave no result set.
    virtual void beginResult(const std::vector<ProviderColumn>& columns, const std::string& updatableTable) = 0;
    // One cell per column, in column order; recno is the row's record in the updatable table.
    virtual void row(std::uint32_t recno, const Cell* cells) = 0;
};

// What the data-access layer needs of a data source. Failures are thrown as exceptions other
// than DbError; the layer passes their message on (trailing blanks, control characters and
// full stops removed). Exceptions thrown by the sink pass through unchanged.
class Provider {
public:
    virtual ~Provider();

    using Values = std::vector<std::pair<std::string, Value>>; // origin column -> value

    virtual void execute(const std::string& text, ResultSink& sink) = 0;

    // Record-level writes for the client-side cursor. `expected` holds the values that were read;
    // a record that no longer holds them is not written (optimistic locking). An empty table
    // means the result was not updatable: the provider refuses.
    virtual void updateRow(const std::string& table, std::uint32_t recno, const Values& expected,
                           const Values& changes) = 0;
    virtual std::uint32_t insertRow(const std::string& table, const Values& values) = 0;
    virtual void deleteRow(const std::string& table, std::uint32_t recno, const Values& expected) = 0;
};

} // namespace db
