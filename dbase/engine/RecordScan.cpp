/*
 * Walks a .dbf file's live records through one snapshot. open reads the file, throws when its
 * fields differ from the prepared ones, and holds file and snapshot until close. next advances
 * through the record count fixed at open, skipping deleted records. readRecord copies any snapshot
 * record without moving the scan.
 */
#include "RecordScan.h"

#include "FolderCatalog.h"

namespace dbase {

RecordScan::RecordScan(std::string path, std::vector<DbfField> fields)
    : path_(std::move(path)), fields_(std::move(fields))
{
}

RecordScan::~RecordScan() = default;

void RecordScan::open()
{
    if (snapshot_)
        return;
    auto dbf = DbfTable::open(path_);
    FolderCatalog::checkStructure(path_, fields_, *dbf);
    snapshot_ = dbf->snapshot();
    dbf_ = std::move(dbf);
    count_ = snapshot_->recordCount();
    rewind();
}

void RecordScan::close()
{
    record_ = nullptr;
    snapshot_.reset();
    dbf_.reset();
}

void RecordScan::rewind()
{
    recno_ = 0;
    record_ = nullptr;
}

bool RecordScan::next()
{
    record_ = nullptr;
    while (snapshot_ && recno_ < count_) {
        // The increment comes first because record numbers start at 1: after rewind, the first
        // next reads record 1.
        const std::uint8_t* r = snapshot_->record(++recno_);
        if (DbfTable::isDeleted(r))
            continue;
        record_ = r;
        return true;
    }
    return false;
}

bool RecordScan::readRecord(std::uint32_t recno, std::vector<std::uint8_t>& out)
{
    if (!snapshot_ || recno < 1 || recno > count_)
        return false;
    const std::uint8_t* r = snapshot_->record(recno);
    out.assign(r, r + dbf_->recordLength());
    // The snapshot's buffer may have moved; the current record must stay readable.
    if (record_)
        record_ = snapshot_->record(recno_);
    return true;
}

} // namespace dbase
