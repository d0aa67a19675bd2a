#pragma once

#include "DbfField.h"
#include "DbfTable.h"
#include "FieldValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

// The engine's own run of a plain read of one table (fields of every live record, in file
// order, nothing else), which spares SQLite's per-value work on the largest results. It reads
// like the virtual table's cursor: the file afresh under a snapshot's shared lock, held until
// the last record has been passed.
class RecordScan {
public:
    // columns: the field of each result column.
    RecordScan(std::string path, std::vector<DbfField> fields, std::vector<int> columns);
    ~RecordScan();

    bool next(); // the first call opens the file; false after the last record
    std::uint32_t recno() const { return recno_; }
    const std::uint8_t* record() const { return record_; } // the current record's bytes
    const DbfTable* table() const { return dbf_.get(); }    // once open
    const std::vector<int>& columns() const { return columns_; }
    const FieldValue& value(int column); // decoded when first asked for

private:
    void open();
    void close();

    std::string path_;
    std::vector<DbfField> fields_;
    std::vector<int> columns_;
    std::unique_ptr<DbfTable> dbf_;
    std::unique_ptr<DbfTable::Snapshot> snapshot_;
    std::uint32_t count_ = 0;
    std::uint32_t recno_ = 0;
    const std::uint8_t* record_ = nullptr;
    bool done_ = false;
    std::vector<FieldValue> values_;
    std::vector<char> decoded_;
};

} // namespace dbase
