/*
 * Implements the cursor of the dbf virtual table. Each cursor owns a RecordScan of the table's
 * file and registers with the table, and with its owning statement when it has one, so both can
 * reach it until it is destroyed. filter rewinds the scan and, when the plan chose an equality on
 * a character column, keeps the key. seek then passes over records whose decoded text differs.
 * column decodes one field of the current record into the matching SQLite type.
 */
#include "DbfCursor.h"

#include "DbfVirtualTable.h"
#include "EngineStatement.h"

namespace dbase {

DbfCursor::DbfCursor(DbfVirtualTable& table)
    : sqlite3_vtab_cursor{}, table_(table), scan_(table.path(), table.fields())
{
    // Field types are copied once, so filter and column need not go back to the table on each
    // call.
    for (const DbfField& f : table.fields())
        typeOf_.push_back(f.type);
    table_.attach(this);
}

DbfCursor::~DbfCursor()
{
    if (owner)
        owner->detach(this);
    table_.detach(this);
}

void DbfCursor::filter(int indexNumber, int argc, sqlite3_value** argv)
{
    // Later passes of the same statement (the inner side of a join) reuse the first snapshot.
    scan_.open();
    // The key is cleared on every pass, so a pass without a usable text argument visits every row.
    keyField_ = -1;
    if (indexNumber != DbfVirtualTable::kFullScan && argc >= 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const int column = DbfVirtualTable::equalityColumn(indexNumber);
        if (column >= 0 && column < static_cast<int>(typeOf_.size()) && typeOf_[column] == 'C') {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            // The length comes from sqlite3_value_bytes rather than a terminating zero.
            key_.assign(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
            keyField_ = column;
        }
    }
    scan_.rewind();
    seek();
}

void DbfCursor::next() { seek(); }

void DbfCursor::seek()
{
    // eof_ stays true when the scan runs out without a matching record.
    eof_ = true;
    while (scan_.next()) {
        // SQLite checks the equality again; this only spares decoding rows that cannot match.
        if (keyField_ >= 0) {
            scan_.table().decodeText(static_cast<std::size_t>(keyField_), scan_.record(), text_);
            if (text_ != key_)
                continue;
        }
        eof_ = false;
        return;
    }
}

// The no-change shortcut is taken only when there is no owner or the owner is not read-only; for a
// read-only owner every asked column is decoded.
void DbfCursor::column(sqlite3_context* context, int column)
{
    // An UPDATE asks for the columns it leaves alone this way; they need no decoding.
    if ((!owner || !owner->readOnly()) && sqlite3_vtab_nochange(context))
        return;
    const std::uint8_t* record = scan_.record();
    // No current record, or a column outside the fields, gives NULL rather than an error.
    if (!record || column < 0 || column >= static_cast<int>(typeOf_.size())) {
        sqlite3_result_null(context);
        return;
    }
    const auto field = static_cast<std::size_t>(column);
    value_.read(scan_.table(), field, typeOf_[field], record);
    switch (value_.type) {
    case ValueType::Text:
        // SQLITE_TRANSIENT makes SQLite copy the text, because value_ is overwritten by the next
        // column read.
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
    // Lets DbfVirtualTable::recordAsRead compare a write against the bytes this cursor's snapshot
    // read.
    return scan_.readRecord(recno, out);
}

} // namespace dbase
