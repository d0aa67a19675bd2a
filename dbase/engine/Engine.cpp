/*
 * Sets up an in-memory SQLite database whose tables are the .dbf files of one folder named by the
 * connection string, and runs SQL against it. The constructor checks the Data Source and the
 * folder, opens the database, builds the FolderCatalog and registers the dbf module with a
 * ModuleContext that carries the file system and the catalog. prepare refreshes the catalog, runs
 * every statement of the text except the last and returns that last one. The record-level methods
 * bypass SQL: each opens the table file, takes its writer, checks the record where expected values
 * are given, then writes and commits.
 */
#include "Engine.h"

#include "ConnectionString.h"
#include "DbfModule.h"
#include "EngineStatement.h"
#include "FolderCatalog.h"
#include "ModuleContext.h"
#include "base/AsciiCase.h"
#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/codec/DriveMap.h"
#include "dbase/codec/FileSystem.h"

#include <sqlite3.h>

#include <filesystem>

namespace dbase {

namespace {

const char* const kDataSourceName = "dBASE Files";
const char* const kNoDataSource = "Data source name not found and no default driver specified";
const char* const kNoSuchTable = "no such table: ";

std::string folderOf(const ConnectionString& cs)
{
    // Both the path as written and the path DriveMap resolves it to appear in the error messages
    // below.
    const std::string written = cs.value("Initial Catalog").value_or("");
    const std::string path = DriveMap::resolve(written);
    std::error_code ec;
    // The error_code overload keeps status from throwing; a failed status then reads as not
    // existing.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        throw DbaseError("The database folder '" + written + "' was not found: looked for " + path);
    if (!std::filesystem::is_directory(status))
        throw DbaseError("The database folder '" + written + "' is not a folder: " + path);
    return path;
}

// Whether text holds more than blanks, semicolons and comments.
bool holdsStatement(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == ';') {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            const std::size_t eol = s.find('\n', i);
            i = eol == std::string_view::npos ? s.size() : eol + 1;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? s.size() : close + 2;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

struct Engine::Impl {
    std::string folder;
    sqlite3* db = nullptr;
    std::unique_ptr<FolderCatalog> catalog;
    ModuleContext context;

    ~Impl()
    {
        // sqlite3_close_v2 defers the close until any unfinalized statements are finalized,
        // instead of failing.
        if (db)
            sqlite3_close_v2(db);
    }

    void check(int rc) const
    {
        // With no handle, only the generic text for the code is available.
        if (rc != SQLITE_OK)
            throw DbaseError(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }

    // A table of the folder that the codec cannot open reads as SQLite's missing table; the
    // statement then fails with the codec's message instead.
    [[noreturn]] void failPrepare() const
    {
        const std::string message = sqlite3_errmsg(db);
        // rfind at position 0 tests for the prefix. "no such table: main.orders" is reduced to
        // "orders" before the catalog is asked; a schema other than main or temp is kept.
        if (message.rfind(kNoSuchTable, 0) == 0) {
            std::string_view name = std::string_view(message).substr(std::char_traits<char>::length(kNoSuchTable));
            if (const auto dot = name.find('.'); dot != std::string_view::npos &&
                (base::equalNoCase(name.substr(0, dot), "main") || base::equalNoCase(name.substr(0, dot), "temp")))
                name.remove_prefix(dot + 1);
            // When the catalog holds a reason for that name, its message replaces SQLite's.
            if (const std::string* damage = catalog->damage(name))
                throw DbaseError(*damage);
        }
        throw DbaseError(message);
    }

    // The file of a table of the folder, opened for a record-level write.
    std::unique_ptr<DbfTable> openTable(const std::string& name) const
    {
        // An empty path means the folder has no file for that name.
        const std::string path = DriveMap::findTable(folder, name);
        if (path.empty())
            throw DbaseError(kNoSuchTable + name);
        return DbfTable::open(path, *context.fs);
    }
};

Engine::Engine(const std::string& connectionString) : Engine(connectionString, FileSystem::real()) {}

Engine::Engine(const std::string& connectionString, FileSystem& fs) : d(std::make_unique<Impl>())
{
    d->context.fs = &fs;
    const ConnectionString cs(connectionString);
    const auto source = cs.value("Data Source");
    if (!source || !base::equalNoCase(*source, kDataSourceName))
        throw DbaseError(kNoDataSource);
    d->folder = folderOf(cs);

    // With SQLITE_OPEN_NOMUTEX, SQLite does no locking of its own on this connection, so only one
    // thread may use it at a time.
    d->check(sqlite3_open_v2(":memory:", &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr));
    d->catalog = std::make_unique<FolderCatalog>(d->db, d->folder);
    // The catalog must be in the context before the module is registered, because connect finds
    // tables through it.
    d->context.catalog = d->catalog.get();
    d->check(sqlite3_create_module_v2(d->db, DbfModule::name(), &DbfModule::module(), &d->context, nullptr));
    d->catalog->refresh();
}

Engine::~Engine() = default;

const std::string& Engine::folder() const { return d->folder; }

sqlite3* Engine::handle() const { return d->db; }

std::unique_ptr<Engine::Statement> Engine::prepare(const std::string& sql)
{
    // The catalog is refreshed before any parsing, so names resolve against it as it stands now.
    d->catalog->refresh();
    const char* text = sql.c_str();
    const char* const end = text + sql.size();
    std::unique_ptr<EngineStatement> result;
    // Several statements in one text run in turn; the last one gives the result.
    while (true) {
        const char* tail = nullptr;
        sqlite3_stmt* statement = nullptr;
        // A failed prepare throws at once, and statements earlier in the text have already run by
        // then.
        if (sqlite3_prepare_v2(d->db, text, static_cast<int>(end - text), &statement, &tail) != SQLITE_OK)
            d->failPrepare();
        // A null statement, from text that is only comments, leaves result as it was.
        if (statement)
            result = std::make_unique<EngineStatement>(statement, d->context);
        text = tail ? tail : end;
        // The loop stops when only blanks, semicolons and comments remain, so "SELECT 1;" returns
        // SELECT 1 rather than an empty statement.
        if (!holdsStatement(std::string_view(text, static_cast<std::size_t>(end - text))))
            break;
        if (result) {
            // Each earlier statement is stepped to its end and released before the next is
            // prepared, so later statements see its changes.
            while (result->step()) {
            }
            result.reset();
        }
    }
    if (!result) // nothing but blanks and comments: a statement without a result
        result = std::make_unique<EngineStatement>(nullptr, d->context);
    return result;
}

namespace {

DbfTable::Changes changesOf(const DbfTable& table, const Engine::Values& values)
{
    DbfTable::Changes changes;
    for (const auto& [name, value] : values) {
        // An unknown column name throws before any writer is taken.
        const int field = table.fieldIndex(name);
        if (field < 0)
            throw DbaseError("no such column: " + name);
        changes.emplace_back(static_cast<std::size_t>(field), value);
    }
    return changes;
}

// The record as the caller read it: not deleted, every expected field still the same value.
void checkUnchanged(const DbfTable& table, DbfTable::Writer& writer, std::uint32_t recno, const Engine::Values& expected)
{
    // Record 0, or any number past the count, means the row cannot be located.
    if (recno < 1 || recno > writer.recordCount())
        throw DbaseError(Engine::kRowNotLocated);
    const std::vector<std::uint8_t> record = writer.readRecord(recno);
    if (DbfTable::isDeleted(record.data()))
        throw DbaseError(Engine::kRowNotLocated);
    for (const auto& [name, value] : expected) {
        const int field = table.fieldIndex(name);
        if (field < 0)
            throw DbaseError("no such column: " + name);
        // Only the fields named in expected are compared; other fields may have changed.
        if (table.decode(static_cast<std::size_t>(field), record.data()) != value)
            throw DbaseError(Engine::kRowNotLocated);
    }
}

} // namespace

void Engine::updateRecord(const std::string& table, std::uint32_t recno, const Values& expected, const Values& changes)
{
    // Column names are mapped before beginWrite, so a bad name fails without taking the writer.
    auto dbf = d->openTable(table);
    const DbfTable::Changes encoded = changesOf(*dbf, changes);
    auto writer = dbf->beginWrite();
    checkUnchanged(*dbf, *writer, recno, expected);
    writer->update(recno, encoded);
    writer->commit();
}

std::uint32_t Engine::insertRecord(const std::string& table, const Values& values)
{
    auto dbf = d->openTable(table);
    const DbfTable::Changes encoded = changesOf(*dbf, values);
    auto writer = dbf->beginWrite();
    // The new record's number comes from the writer's append and is returned to the caller.
    const std::uint32_t recno = writer->append(encoded);
    writer->commit();
    return recno;
}

void Engine::deleteRecord(const std::string& table, std::uint32_t recno, const Values& expected)
{
    auto dbf = d->openTable(table);
    auto writer = dbf->beginWrite();
    checkUnchanged(*dbf, *writer, recno, expected);
    writer->markDeleted(recno);
    writer->commit();
}

} // namespace dbase
