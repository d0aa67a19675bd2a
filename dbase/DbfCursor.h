#pragma once

#include "DbfTable.h"
#include "FieldValue.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

class DbfVirtualTable;
class EngineStatement;

// A scan of one .dbf file. The first filter opens the file afresh and takes a snapshot, whose
// shared lock is held until the cursor closes, so every pass of one statement sees the same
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
    std::uint32_t recno() const { return recno_; }

    // The bytes of a record as this cursor's snapshot holds them; false when it has none.
    bool readRecord(std::uint32_t recno, std::vector<std::uint8_t>& out);

private:
    void open();
    void seek(); // from recno_ + 1 to the next row that passes the filter

    DbfVirtualTable& table_;
    std::unique_ptr<DbfTable> dbf_;
    std::unique_ptr<DbfTable::Snapshot> snapshot_;
    std::vector<char> typeOf_; // column -> field type
    std::uint32_t count_ = 0;
    std::uint32_t recno_ = 0;
    const std::uint8_t* record_ = nullptr;
    bool eof_ = true;
    int keyField_ = -1;
    std::string key_;
    std::string text_;
    FieldValue value_;
};

} // namespace dbase
