/*
 * Implements a SQLite virtual-table cursor over one dBASE file. The first filter opens the table,
 * checks it against the virtual table's fields and takes a snapshot. After that, seek walks record
 * numbers forward, skipping deleted rows and, when the plan gave a text equality, rows whose key
 * field differs. column decodes one field of the current record into an SQLite result. The cursor
 * attaches itself to its virtual table for its whole life, and on destruction detaches from its
 * owning statement, if any, and from the table.
 */
#include "DbfCursor.h"

#include "DbfVirtualTable.h"
#include "EngineStatement.h"
#include "FolderCatalog.h"

namespace dbase {

DbfCursor::DbfCursor(DbfVirtualTable& table) : sqlite3_vtab_cursor{}, table_(table)
{
    table_.attach(this);
}

DbfCursor::~DbfCursor()
{
    if (owner)
        owner->detach(this);
    table_.detach(this);
}

void DbfCursor::open()
{
    dbf_ = DbfTable::open(table_.path());
    FolderCatalog::checkStructure(table_.path(), table_.fields(), *dbf_);
    snapshot_ = dbf_->snapshot();
    count_ = snapshot_->recordCount();
    const auto& fields = table_.fields();
    typeOf_.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        typeOf_[i] = fields[i].type;
}

void DbfCursor::filter(int indexNumber, int argc, sqlite3_value** argv)
{
    // Later passes of the same statement (the inner side of a join) reuse the first snapshot.
    if (!snapshot_)
        open();
    keyField_ = -1;
    // Only a text argument against a character ('C') column is prefiltered; any other case scans
    // every row and leaves the filtering to SQLite's own check.
    if (indexNumber != DbfVirtualTable::kFullScan && argc >= 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const int column = DbfVirtualTable::equalityColumn(indexNumber);
        if (column >= 0 && column < static_cast<int>(typeOf_.size()) && typeOf_[column] == 'C') {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            // The length comes from SQLite, so a NUL inside the text stays part of the key; a null
            // text pointer becomes an empty key.
            key_.assign(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
            keyField_ = column;
        }
    }
    // recno_ 0 stands before the first record, so seek starts at record 1.
    recno_ = 0;
    seek();
}

void DbfCursor::next() { seek(); }

void DbfCursor::seek()
{
    record_ = nullptr;
    eof_ = true;
    while (recno_ < count_) {
        ++recno_;
        const std::uint8_t* r = snapshot_->record(recno_);
        // Deleted rows are skipped whether or not there is a key.
        if (DbfTable::isDeleted(r))
            continue;
        // SQLite checks the equality again; this only spares decoding rows that cannot match.
        if (keyField_ >= 0) {
            dbf_->decodeText(static_cast<std::size_t>(keyField_), r, text_);
            if (text_ != key_)
                continue;
        }
        record_ = r;
        eof_ = false;
        return;
    }
}

void DbfCursor::column(sqlite3_context* context, int column)
{
    // An UPDATE asks for the columns it leaves alone this way; they need no decoding.
    if ((!owner || !owner->readOnly()) && sqlite3_vtab_nochange(context))
        return;
    if (!record_ || column < 0 || column >= static_cast<int>(typeOf_.size())) {
        sqlite3_result_null(context);
        return;
    }
    const auto field = static_cast<std::size_t>(column);
    value_.read(*dbf_, field, typeOf_[field], record_);
    switch (value_.type) {
    case ValueType::Text:
        // SQLITE_TRANSIENT makes SQLite copy the text, because value_ is reused for the next
        // column.
        sqlite3_result_text(context, value_.text.data(), static_cast<int>(value_.text.size()), SQLITE_TRANSIENT);
        return;
    case ValueType::Real:
        sqlite3_result_double(context, value_.real);
        return;
    case ValueType::Integer:
        sqlite3_result_int64(context, value_.integer);
        return;
    default:
        sqlite3_result_null(context);
        return;
    }
}

bool DbfCursor::readRecord(std::uint32_t recno, std::vector<std::uint8_t>& out)
{
    if (!snapshot_ || recno < 1 || recno > count_)
        return false;
    const std::uint8_t* r = snapshot_->record(recno);
    // Copies exactly one record's bytes, the flag byte included.
    out.assign(r, r + dbf_->recordLength());
    // The snapshot's buffer may have moved; the current row must stay readable.
    if (record_)
        record_ = snapshot_->record(recno_);
    return true;
}

} // namespace dbase
