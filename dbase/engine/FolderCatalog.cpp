/*
 * Keeps the connection's temp schema in step with the .dbf files of one folder. refresh lists the
 * folder and opens each file to build its declaration. It then forgets tables that a statement
 * dropped, drops those whose file is gone or changed, and creates virtual tables for new ones.
 * Files that fail to open or be created are recorded as damage. While a CREATE VIRTUAL TABLE runs,
 * creating_ points at its table, so find already returns it before it is in tables_. Maps are
 * keyed by lower-cased name, so lookups ignore letter case.
 */
#include "FolderCatalog.h"

#include "DbfModule.h"
#include "base/AsciiCase.h"
#include "base/SqlQuote.h"
#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/codec/DriveMap.h"

#include <algorithm>
#include <set>

namespace dbase {

namespace {

std::string lastError(sqlite3* db) { return sqlite3_errmsg(db); }

} // namespace

FolderCatalog::FolderCatalog(sqlite3* db, std::string folder) : db_(db), folder_(std::move(folder)) {}

// Example: an N or F field of length 14 with 2 decimals declares NUMERIC(14,2), which
// EngineStatement::describe parses back into size 14 and decimals 2.
std::string FolderCatalog::declaredType(const DbfField& f)
{
    switch (f.type) {
    case 'C':
        return "CHAR(" + std::to_string(f.length) + ")";
    case 'N':
    case 'F':
        return "NUMERIC(" + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    case 'D':
        return "DATE";
    case 'L':
        return "LOGICAL";
    case 'M':
        return "MEMO";
    case 'G':
        return "GENERAL";
    case 'P':
        return "PICTURE";
    case 'Y':
        return "CURRENCY";
    case 'T':
        return "DATETIME";
    case 'B':
        return "BINARY";
    default:
        return "OTHER";
    }
}

// Example: fields "Name" and "NAME" both lower to "name", so the second one throws, since SQLite
// column names ignore letter case. The table name x is not used by sqlite3_declare_vtab.
std::string FolderCatalog::declaration(const std::string& path, const std::vector<DbfField>& fields)
{
    std::string text = "CREATE TABLE x(";
    std::set<std::string> names;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!names.insert(base::lowerAscii(fields[i].name)).second)
            throw DbaseError(path + ": two fields are named '" + fields[i].name + "'");
        if (i > 0)
            text += ", ";
        text += base::sqlQuoted(fields[i].name, '"') + " " + declaredType(fields[i]);
    }
    text += ")";
    return text;
}

// Names compare with letter case. std::equal with both ranges also fails when the field counts
// differ.
void FolderCatalog::checkStructure(const std::string& path, const std::vector<DbfField>& declared, const DbfTable& file)
{
    const auto& now = file.fields();
    const bool same = std::equal(now.begin(), now.end(), declared.begin(), declared.end(), [](const DbfField& a, const DbfField& b) {
        return a.name == b.name && a.type == b.type && a.length == b.length && a.decimals == b.decimals;
    });
    if (!same)
        throw DbaseError(path + ": the table's structure changed while it was open");
}

const FolderCatalog::Table* FolderCatalog::find(std::string_view name) const
{
    const std::string key = base::lowerAscii(name);
    // Checked first, so the table whose CREATE is running is found even though it is not yet in
    // tables_.
    if (creating_ && base::lowerAscii(creating_->name) == key)
        return creating_;
    auto it = tables_.find(key);
    return it == tables_.end() ? nullptr : &it->second;
}

const std::string* FolderCatalog::damage(std::string_view name) const
{
    auto it = damaged_.find(base::lowerAscii(name));
    return it == damaged_.end() ? nullptr : &it->second;
}

void FolderCatalog::refresh()
{
    std::map<std::string, Table> seen;
    std::map<std::string, std::string> damaged;
    for (const auto& file : DriveMap::listTables(folder_)) {
        const std::string key = base::lowerAscii(file.name);
        if (seen.count(key) || damaged.count(key))
            continue; // two files differing only in letter case: the first one listed
        // A file that cannot be opened, or has two fields of the same name, is listed as damaged
        // instead of seen.
        try {
            auto dbf = DbfTable::open(file.path);
            Table t{file.name, file.path, dbf->fields(), declaration(file.path, dbf->fields())};
            seen.emplace(key, std::move(t));
        } catch (const DbaseError& e) {
            damaged.emplace(key, e.what());
        }
    }

    // A table that a statement dropped is no longer in the schema: create it again below.
    for (auto it = tables_.begin(); it != tables_.end();) {
        // With no column name, this only asks whether the temp table exists. A table that is gone
        // is erased without a DROP, so the creation loop below makes it again.
        if (sqlite3_table_column_metadata(db_, "temp", it->second.name.c_str(), nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr) != SQLITE_OK)
            it = tables_.erase(it);
        else
            ++it;
    }

    // Gone or changed: drop. A table that a running statement still reads cannot be dropped
    // yet; it stays until a later refresh.
    for (auto it = tables_.begin(); it != tables_.end();) {
        auto now = seen.find(it->first);
        // The name is compared with its letter case, so a file renamed only in case, moved, or
        // restructured counts as changed.
        const bool same = now != seen.end() && now->second.name == it->second.name &&
                          now->second.path == it->second.path && now->second.declaration == it->second.declaration;
        // If the DROP fails, the old entry stays under its key, and the loop below then skips the
        // file's new version until a later refresh.
        if (!same && drop(it->second.name))
            it = tables_.erase(it);
        else
            ++it;
    }
    for (auto& [key, table] : seen) {
        if (tables_.count(key))
            continue;
        std::string error;
        // Moving out of seen is harmless: seen is discarded after this loop.
        if (create(table, error))
            tables_.emplace(key, std::move(table));
        else
            damaged.emplace(key, table.path + ": " + error);
    }
    // Replaced whole, so a file that opens again loses its earlier damage entry.
    damaged_ = std::move(damaged);
}

bool FolderCatalog::drop(const std::string& name)
{
    // Only the temp schema is touched, and the name is double-quoted.
    const std::string sql = "DROP TABLE temp." + base::sqlQuoted(name, '"');
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool FolderCatalog::create(const Table& table, std::string& error)
{
    const std::string sql = "CREATE VIRTUAL TABLE temp." + base::sqlQuoted(table.name, '"') + " USING " + DbfModule::name();
    // Points into seen, so it is valid only during this exec; it is cleared on every path before
    // returning.
    creating_ = &table;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    creating_ = nullptr;
    if (rc != SQLITE_OK) {
        // SQLite's own message is preferred; otherwise the connection's last error is used.
        // sqlite3_free accepts null.
        error = message ? message : lastError(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace dbase
