/*
 * Reads a table's live records one after another for the engine, and decodes a field only when a
 * caller asks for it. next opens the file on its first call, checks its structure against the
 * expected fields and takes a snapshot. It then skips deleted records until the snapshot's count
 * is reached, and closes everything at the end or on any error. value caches each column's decoded
 * FieldValue until the next record.
 */
#include "RecordScan.h"

#include "FolderCatalog.h"

#include <algorithm>

namespace dbase {

// values_ and decoded_ are sized from columns_ after it is moved in, which works because columns_
// is declared before them.
RecordScan::RecordScan(std::string path, std::vector<DbfField> fields, std::vector<int> columns)
    : path_(std::move(path)), fields_(std::move(fields)), columns_(std::move(columns)), values_(columns_.size()),
      decoded_(columns_.size(), 0)
{
}

RecordScan::~RecordScan() = default;

void RecordScan::open()
{
    dbf_ = DbfTable::open(path_);
    FolderCatalog::checkStructure(path_, fields_, *dbf_);
    snapshot_ = dbf_->snapshot();
    // The count is fixed when the scan opens, so records beyond it are not visited by this scan.
    count_ = snapshot_->recordCount();
}

void RecordScan::close()
{
    record_ = nullptr;
    snapshot_.reset();
    dbf_.reset();
    done_ = true;
}

bool RecordScan::next()
{
    if (done_)
        return false;
    try {
        if (!snapshot_)
            open();
        record_ = nullptr;
        while (recno_ < count_) {
            // The pre-increment makes record numbers start at 1.
            const std::uint8_t* r = snapshot_->record(++recno_);
            if (DbfTable::isDeleted(r))
                continue;
            record_ = r;
            // Every column's cached value belongs to the previous record, so all of them are
            // marked stale.
            std::fill(decoded_.begin(), decoded_.end(), 0);
            return true;
        }
    } catch (...) {
        // After an error, the file and snapshot are released and done_ is set, so later calls
        // return false instead of reopening.
        close();
        throw;
    }
    close();
    return false;
}

const FieldValue& RecordScan::value(int column)
{
    static const FieldValue null;
    // A column out of range, or a call with no current record, gets one shared NULL value.
    if (!record_ || column < 0 || static_cast<std::size_t>(column) >= columns_.size())
        return null;
    const auto c = static_cast<std::size_t>(column);
    // Each column is decoded at most once per record. The FieldValue objects are reused from
    // record to record.
    if (!decoded_[c]) {
        const auto field = static_cast<std::size_t>(columns_[c]);
        values_[c].read(*dbf_, field, fields_[field].type, record_);
        decoded_[c] = 1;
    }
    return values_[c];
}

} // namespace dbase
