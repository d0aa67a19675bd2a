#pragma once

#include "dbase/codec/DbfField.h"
#include "dbase/codec/DbfTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

// The engine's one way through a .dbf file: its live records in file order. open() reads the
// file afresh and takes a snapshot, whose shared lock is held until close() or the scan's end,
// so every pass between the two sees the same records. The virtual table's cursor and the
// engine's own whole-table read both go through it.
class RecordScan {
public:
    // fields: the table's fields as the statement was prepared against; a file that no longer
    // has them fails open().
    RecordScan(std::string path, std::vector<DbfField> fields);
    ~RecordScan();

    void open(); // nothing when open already; throws DbaseError for a damaged or changed file
    void close();
    bool isOpen() const { return snapshot_ != nullptr; }

    void rewind(); // the next next() gives the first live record again
    bool next();   // to the next live record; false after the last
    std::uint32_t recno() const { return recno_; }
    const std::uint8_t* record() const { return record_; } // the current record, null when none
    const DbfTable& table() const { return *dbf_; }       // while open

    // The bytes of any record of the snapshot; false when none is open or there is no such
    // record. The current record stays readable.
    bool readRecord(std::uint32_t recno, std::vector<std::uint8_t>& out);

private:
    std::string path_;
    std::vector<DbfField> fields_;
    std::unique_ptr<DbfTable> dbf_;
    std::unique_ptr<DbfTable::Snapshot> snapshot_;
    std::uint32_t count_ = 0;
    std::uint32_t recno_ = 0;
    const std::uint8_t* record_ = nullptr;
};

} // namespace dbase
