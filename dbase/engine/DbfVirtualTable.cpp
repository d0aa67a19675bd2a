/*
 * Backs one .dbf file as an SQLite virtual table. bestIndex offers the cursors an equality on a
 * character column. update turns each row change from SQLite into DbfValues, tests them by
 * encoding into scratch space, and queues them with the record bytes the statement read. sync
 * takes the file's writer, compares every queued update and delete with the file, then applies all
 * changes and one batched append before committing. begin and finish drop the queue and the write
 * handle, and attach and detach let recordAsRead find the snapshot that produced a record.
 */
#include "DbfVirtualTable.h"

#include "DbfCursor.h"
#include "Engine.h"
#include "FolderCatalog.h"
#include "ModuleContext.h"
#include "base/AsciiCase.h"
#include "base/Trim.h"
#include "dbase/codec/DbaseError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dbase {

namespace {

const char* typeName(int type)
{
    // Names the SQLite storage class in toValue's refusal message.
    switch (type) {
    case SQLITE_INTEGER:
        return "INTEGER";
    case SQLITE_FLOAT:
        return "REAL";
    case SQLITE_TEXT:
        return "TEXT";
    case SQLITE_BLOB:
        return "BLOB";
    default:
        return "NULL";
    }
}

std::string_view textOf(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The byte count sets the length, so text containing a zero byte is kept whole.
    return {text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

bool parseNumber(std::string_view s, double& out)
{
    // Only spaces are trimmed and one leading '+' is dropped, since from_chars accepts neither.
    // The whole text must be consumed and the result must be finite, so " +12.5 " gives 12.5 while
    // "12abc", "inf" and "nan" fail.
    s = base::trim(s, " ");
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

} // namespace

DbfVirtualTable::DbfVirtualTable(ModuleContext& context, std::string name, std::string path, std::vector<DbfField> fields)
    : sqlite3_vtab{}, context_(context), name_(std::move(name)), path_(std::move(path)), fields_(std::move(fields))
{
}

DbfVirtualTable::~DbfVirtualTable() = default;

void DbfVirtualTable::attach(DbfCursor* cursor) { cursors_.push_back(cursor); }

void DbfVirtualTable::detach(DbfCursor* cursor) { std::erase(cursors_, cursor); }

void DbfVirtualTable::bestIndex(sqlite3_index_info* info) const
{
    // The first usable equality on a C field with BINARY or unspecified collation is taken; any
    // others are left to SQLite.
    int chosen = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 ||
            c.iColumn >= static_cast<int>(fields_.size()) || fields_[c.iColumn].type != 'C')
            continue;
        // Only SQLite's exact comparison matches the skipping done in the scan.
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation && !base::equalNoCase(collation, "BINARY"))
            continue;
        chosen = i;
        break;
    }
    // Every row is read either way; the equality saves decoding the rows it skips.
    if (chosen >= 0) {
        // argvIndex 1 puts the comparison value in argv[0] of the cursor's filter.
        info->aConstraintUsage[chosen].argvIndex = 1;
        info->aConstraintUsage[chosen].omit = 0; // SQLite checks again, so nothing depends on our decoding
        // idxNum is column + 1, which keeps 0 free for the full scan; an equality on column 3
        // gives 4.
        info->idxNum = equalityOn(info->aConstraint[chosen].iColumn);
        // The costs only rank the two plans, so SQLite prefers the equality plan whenever one
        // exists.
        info->estimatedCost = 300000.0;
        info->estimatedRows = 100;
    } else {
        info->idxNum = kFullScan;
        info->estimatedCost = 1000000.0;
        info->estimatedRows = 1000000;
    }
}

DbfTable& DbfVirtualTable::writeTable()
{
    // Opened once per transaction and checked against the columns declared at connect, so a file
    // whose structure no longer matches fails before anything is written; finish drops it.
    if (!writeTable_) {
        auto table = DbfTable::open(path_, *context_.fs);
        FolderCatalog::checkStructure(path_, fields_, *table);
        writeTable_ = std::move(table);
    }
    return *writeTable_;
}

std::vector<std::uint8_t> DbfVirtualTable::recordAsRead(std::uint32_t recno)
{
    std::vector<std::uint8_t> bytes;
    // Each attached cursor is asked in turn, and the first whose snapshot holds the record
    // supplies its bytes.
    for (DbfCursor* cursor : cursors_)
        if (cursor->readRecord(recno, bytes))
            return bytes;
    // No scan of this statement holds it (SQLite read it elsewhere): the file as it is now.
    auto snapshot = writeTable().snapshot();
    // Record numbers start at 1; 0 or any number past the count cannot be located.
    if (recno < 1 || recno > snapshot->recordCount())
        throw DbaseError(Engine::kRowNotLocated);
    const std::uint8_t* r = snapshot->record(recno);
    return {r, r + writeTable().recordLength()};
}

DbfValue DbfVirtualTable::toValue(int column, sqlite3_value* value) const
{
    // column is always below fields_.size(), because update limits its loops to that count.
    const DbfField& f = fields_[static_cast<std::size_t>(column)];
    const int type = sqlite3_value_type(value);
    // SQL NULL becomes the empty DbfValue for every column type and is never refused.
    if (type == SQLITE_NULL)
        return {};
    auto refuse = [&]() -> DbaseError {
        return DbaseError(std::string("cannot store ") + typeName(type) + " value in " +
                          FolderCatalog::declaredType(f) + " column " + name_ + "." + f.name);
    };
    switch (f.type) {
    case 'N':
    // Numbers of either SQLite type are stored as double. Text must parse in full, so "3.5" is
    // taken and "3.5 kg" is refused.
    case 'F': {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_value_double(value);
        double v;
        if (type == SQLITE_TEXT && parseNumber(textOf(value), v))
            return v;
        throw refuse();
    }
    case 'D': {
        DbfDate d;
        // Dates are accepted only as text in the form readIsoDate reads.
        if (type == SQLITE_TEXT && readIsoDate(textOf(value), d.year, d.month, d.day))
            return d;
        throw refuse();
    }
    case 'L': {
        // Any nonzero number is true, and 0 or 0.0 is false.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_value_double(value) != 0.0;
        if (type == SQLITE_TEXT) {
            const std::string_view t = base::trim(textOf(value), " ");
            // After trimming spaces the text must be one of T, t, Y, y, F, f, N or n; "yes" is
            // refused.
            if (t.size() == 1) {
                switch (t[0]) {
                case 'T': case 't': case 'Y': case 'y':
                    return true;
                case 'F': case 'f': case 'N': case 'n':
                    return false;
                }
            }
        }
        throw refuse();
    }
    default:
        // Text; for a field the codec cannot write, its own refusal names the field.
        if (type == SQLITE_BLOB)
            throw refuse();
        // A number given to a text column is stored as SQLite's text form of it, so 42 becomes
        // "42".
        return std::string(textOf(value));
    }
}

void DbfVirtualTable::validate(int column, const DbfValue& value)
{
    // Encoding into a throwaway blank record makes any value the codec rejects fail the statement
    // here, in update, rather than later in sync.
    std::vector<std::uint8_t> scratch(writeTable().recordLength(), ' ');
    writeTable().encode(static_cast<std::size_t>(column), value, scratch.data());
}

void DbfVirtualTable::update(int argc, sqlite3_value** argv, sqlite3_int64* rowid)
{
    // SQLite rowids are 64-bit; only 1 through UINT32_MAX can be a record number, and anything
    // else reads as a row not located.
    auto recnoOf = [&](sqlite3_value* v) -> std::uint32_t {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        if (n < 1 || n > static_cast<sqlite3_int64>(UINT32_MAX))
            throw DbaseError(Engine::kRowNotLocated);
        return static_cast<std::uint32_t>(n);
    };

    // A single argument is a delete, which carries only the old rowid.
    if (argc == 1) {
        PendingWrite w;
        w.kind = PendingWrite::Kind::Delete;
        w.recno = recnoOf(argv[0]);
        // The bytes are kept so sync can refuse the delete if the record changed after it was
        // read.
        w.expected = recordAsRead(w.recno);
        pending_.push_back(std::move(w));
        return;
    }

    // Values past the file's field count are ignored.
    const int columns = std::min(argc - 2, static_cast<int>(fields_.size()));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        // An insert must leave the rowid to the file; supplying one explicitly gives a non-NULL
        // argv[1] and is refused.
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            throw DbaseError("cannot choose the record number of a new row of table " + name_);
        PendingWrite w;
        w.kind = PendingWrite::Kind::Insert;
        for (int i = 0; i < columns; ++i) {
            DbfValue v = toValue(i, argv[2 + i]);
            if (isNull(v))
                continue; // left blank
            validate(i, v);
            w.changes.emplace_back(static_cast<std::size_t>(i), std::move(v));
        }
        pending_.push_back(std::move(w));
        *rowid = 0; // known only when it is written
        return;
    }

    PendingWrite w;
    w.kind = PendingWrite::Kind::Update;
    w.recno = recnoOf(argv[0]);
    // argv[1] is the new rowid; a statement that changes it is refused.
    if (sqlite3_value_type(argv[1]) != SQLITE_INTEGER || sqlite3_value_int64(argv[1]) != w.recno)
        throw DbaseError("cannot change the record number of a row of table " + name_);
    w.expected = recordAsRead(w.recno);
    for (int i = 0; i < columns; ++i) {
        // Columns SQLite marks as unchanged are skipped without decoding, matching the shortcut in
        // DbfCursor::column.
        if (sqlite3_value_nochange(argv[2 + i]))
            continue;
        DbfValue v = toValue(i, argv[2 + i]);
        // A value given back unchanged is not written, so bytes that read as NULL (an
        // unreadable date) or differ only in layout stay as they are.
        if (writeTable().decode(static_cast<std::size_t>(i), w.expected.data()) == v)
            continue;
        validate(i, v);
        w.changes.emplace_back(static_cast<std::size_t>(i), std::move(v));
    }
    // An update that changes nothing queues no write, so sync never checks that record.
    if (!w.changes.empty())
        pending_.push_back(std::move(w));
}

// A new transaction starts the same way a finished one ends: no queue and no write handle.
void DbfVirtualTable::begin() { finish(); }

void DbfVirtualTable::sync()
{
    if (pending_.empty())
        return;
    // The checks and the writes go through the same writer.
    auto writer = writeTable().beginWrite();
    // Every record still as it was read, or nothing is written.
    for (const PendingWrite& w : pending_) {
        if (w.kind == PendingWrite::Kind::Insert)
            continue;
        // A record past the current count, or one whose bytes differ from those read, throws
        // before any change is applied.
        if (w.recno > writer->recordCount() || writer->readRecord(w.recno) != w.expected)
            throw DbaseError(Engine::kRowNotLocated);
    }
    // New records go in together, in one append with its flushed steps.
    std::vector<std::uint8_t> inserted;
    const std::size_t recordLength = writeTable().recordLength();
    for (const PendingWrite& w : pending_) {
        switch (w.kind) {
        case PendingWrite::Kind::Update:
            writer->update(w.recno, w.changes);
            break;
        case PendingWrite::Kind::Delete:
            writer->markDeleted(w.recno);
            break;
        case PendingWrite::Kind::Insert:
            // Each insert adds one blank record to the buffer and encodes only its given fields,
            // so fields left NULL stay blank; two inserts with a record length of 50 give 100
            // bytes, appended as 2 records.
            inserted.resize(inserted.size() + recordLength, ' ');
            for (const auto& [field, value] : w.changes)
                writeTable().encode(field, value, inserted.data() + inserted.size() - recordLength);
            break;
        }
    }
    writer->appendEncoded(inserted.data(), static_cast<std::uint32_t>(inserted.size() / recordLength));
    writer->commit();
    // The queue is cleared only after commit, so a throw above leaves it for finish to drop.
    pending_.clear();
}

void DbfVirtualTable::finish()
{
    pending_.clear();
    // Dropping the handle makes the next transaction reopen the file and check its structure
    // again.
    writeTable_.reset();
}

} // namespace dbase
