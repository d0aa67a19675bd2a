#pragma once

#include "ValueType.h"
#include "dbase/codec/DbfValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace dbase {

class DbfTable;
class FileSystem;

// The data source "dBASE Files": an embedded SQLite connection on which every .dbf file of the
// database folder is a virtual table named after the file's base name.
class Engine {
public:
    // Connects: parses the connection string, finds the folder through the drive map.
    // Throws DbaseError with the message the user sees.
    explicit Engine(const std::string& connectionString);
    // The same, writing the tables through fs (tests put a failing one in).
    Engine(const std::string& connectionString, FileSystem& fs);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The refusal of a write whose record was changed or deleted since it was read.
    static constexpr const char* kRowNotLocated =
        "Row cannot be located for updating. Some values may have been changed since it was last read";

    const std::string& folder() const; // the resolved database folder
    sqlite3* handle() const;

    enum class ColumnKind { Text, Date, Number, Logical, Integer, Other };
    struct Column {
        std::string name;        // as the result names it (alias or field name)
        std::string table;       // origin table, empty for a computed column
        std::string originName;  // origin field name, empty for a computed column
        std::string declType;    // CHAR(10), DATE, NUMERIC(14,2), LOGICAL, or empty
        ColumnKind kind = ColumnKind::Other; // from declType; a computed column: Other
        int size = 0;            // text width in bytes, numeric width
        int decimals = 0;
    };

    // One prepared statement, stepped to its end by the caller. Until its last row has been
    // passed it holds a shared lock on the tables it reads, so a write to one of them waits;
    // it must be destroyed before the engine.
    class Statement {
    public:
        virtual ~Statement() = default;
        virtual const std::vector<Column>& columns() const = 0; // empty: the text gives no result
        // The table the rows can be written back to, or empty when the result is not updatable.
        virtual const std::string& updatableTable() const = 0;
        virtual bool step() = 0; // true: a row is current. Throws DbaseError.
        // The record number of the current row, when the result is updatable.
        virtual std::uint32_t recno() const = 0;
        // Values of the current row: check the type before reading (a BLOB reads as Text).
        virtual ValueType type(int column) const = 0;
        virtual std::string_view text(int column) const = 0;
        virtual double real(int column) const = 0;
        virtual std::int64_t integer(int column) const = 0;

        // The rows of a whole-table read that the engine runs itself can be decoded by the caller
        // straight from their records. After a step that gave a row: that row's record (valid
        // until the next step), or null when SQLite steps the statement.
        virtual const std::uint8_t* record() const = 0;
        // With a record: the table that decodes it, and the field each column reads.
        virtual const DbfTable* recordTable() const = 0;
        virtual const std::vector<int>& recordFields() const = 0;
    };
    std::unique_ptr<Statement> prepare(const std::string& sql);

    using Values = std::vector<std::pair<std::string, DbfValue>>; // field name -> value

    // Record-level writes for client-side cursors. Each checks, under the table's exclusive lock,
    // that the record still holds `expected` (the values that were read), else throws
    // "Row cannot be located for updating. Some values may have been changed since it was last read".
    // Names are field names (letter case ignored), not a result's aliases.
    void updateRecord(const std::string& table, std::uint32_t recno, const Values& expected, const Values& changes);
    std::uint32_t insertRecord(const std::string& table, const Values& values);
    void deleteRecord(const std::string& table, std::uint32_t recno, const Values& expected);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dbase
