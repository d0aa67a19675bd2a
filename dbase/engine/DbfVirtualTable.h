#pragma once

#include "dbase/codec/DbfField.h"
#include "dbase/codec/DbfTable.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

class DbfCursor;
struct ModuleContext;

// One .dbf file as an SQLite virtual table. Reads go through cursors, each with its own snapshot
// of the file; a statement's writes are collected and checked in update(), then written in one
// go under the file's exclusive lock when SQLite syncs the transaction.
class DbfVirtualTable : public sqlite3_vtab {
public:
    DbfVirtualTable(ModuleContext& context, std::string name, std::string path, std::vector<DbfField> fields);
    ~DbfVirtualTable();

    ModuleContext& context() const { return context_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::vector<DbfField>& fields() const { return fields_; }

    void attach(DbfCursor* cursor);
    void detach(DbfCursor* cursor);

    void bestIndex(sqlite3_index_info* info) const;

    // SQLite's xUpdate: argv[0] the old record number (NULL: insert), argv[1] the new one,
    // then one value per column. Throws DbaseError for a value the file cannot hold.
    void update(int argc, sqlite3_value** argv, sqlite3_int64* rowid);

    void begin();
    void sync();   // checks and writes everything collected; throws, writing nothing, on failure
    void finish(); // commit or rollback: forget what was collected

    // Index numbers that bestIndex() hands to the cursors' filter.
    static constexpr int kFullScan = 0;
    static int equalityOn(int column) { return column + 1; }
    static int equalityColumn(int indexNumber) { return indexNumber - 1; }

private:
    struct PendingWrite {
        enum class Kind { Update, Insert, Delete };
        Kind kind = Kind::Update;
        std::uint32_t recno = 0;
        std::vector<std::uint8_t> expected; // the record as the statement read it
        DbfTable::Changes changes;
    };

    DbfTable& writeTable();
    std::vector<std::uint8_t> recordAsRead(std::uint32_t recno);
    DbfValue toValue(int column, sqlite3_value* value) const;
    void validate(int column, const DbfValue& value);

    ModuleContext& context_;
    std::string name_;
    std::string path_;
    std::vector<DbfField> fields_;
    std::vector<DbfCursor*> cursors_;
    std::unique_ptr<DbfTable> writeTable_;
    std::vector<PendingWrite> pending_;
};

} // namespace dbase
