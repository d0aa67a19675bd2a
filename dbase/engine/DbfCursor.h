#pragma once

#include "FieldValue.h"
#include "RecordScan.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

class DbfVirtualTable;
class EngineStatement;

// SQLite's cursor over one .dbf file. The first filter opens the file's scan, whose snapshot and
// shared lock are held until the cursor closes, so every pass of one statement sees the same
// records. With an equality on a text column only that field is decoded for the rows skipped.
class DbfCursor : public sqlite3_vtab_cursor {
public:
    explicit DbfCursor(DbfVirtualTable& table);
    ~DbfCursor();

    DbfVirtualTable& table() const { return table_; }
    EngineStatement* owner = nullptr; // the statement being stepped when the cursor opened

    void filter(int indexNumber, int argc, sqlite3_value** argv);
    void next();
    bool eof() const { return eof_; }
    void column(sqlite3_context* context, int column);
    std::uint32_t recno() const { return scan_.recno(); }

    // The bytes of a record as this cursor's snapshot holds them; false when it has none.
    bool readRecord(std::uint32_t recno, std::vector<std::uint8_t>& out);

private:
    void seek(); // to the next row that passes the filter

    DbfVirtualTable& table_;
    RecordScan scan_;
    std::vector<char> typeOf_; // column -> field type
    bool eof_ = true;
    int keyField_ = -1;
    std::string key_;
    std::string text_;
    FieldValue value_;
};

} // namespace dbase
