/*
 * Builds the sqlite3_module for the dbf virtual tables and adapts each C entry point to the
 * DbfVirtualTable or DbfCursor behind SQLite's pointer. connect looks the table up in the folder
 * catalog through the ModuleContext passed as aux data, declares its schema and allocates the
 * table. A cursor opened while a statement is stepping is attached to that statement. Most entry
 * points run their body through guarded, so an exception becomes SQLITE_NOMEM or SQLITE_ERROR with
 * the message on the table. column reports errors on its result context instead, and commit and
 * rollback share finish.
 */
#include "DbfModule.h"

#include "DbfCursor.h"
#include "DbfVirtualTable.h"
#include "EngineStatement.h"
#include "FolderCatalog.h"
#include "ModuleContext.h"

#include <exception>
#include <new>

namespace dbase {

namespace {

// These casts are valid because connect and open give SQLite only DbfVirtualTable and DbfCursor
// objects, which derive from the SQLite structs.
DbfVirtualTable* tableOf(sqlite3_vtab* vtab) { return static_cast<DbfVirtualTable*>(vtab); }
DbfCursor* cursorOf(sqlite3_vtab_cursor* cursor) { return static_cast<DbfCursor*>(cursor); }

int setError(sqlite3_vtab* vtab, const char* message)
{
    // Any earlier message is freed first; SQLite frees zErrMsg with sqlite3_free, so it must come
    // from sqlite3_mprintf.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

// Runs an entry point's body; an exception becomes the table's error message.
template <typename Body>
int guarded(sqlite3_vtab* vtab, Body&& body)
{
    try {
        body();
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        return setError(vtab, e.what());
    }
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error)
{
    auto* context = static_cast<ModuleContext*>(aux);
    // SQLite passes the module, database and table names as argv[0..2], so fewer than three
    // arguments means no table name.
    if (argc < 3) {
        *error = sqlite3_mprintf("the dbf module needs a table name");
        return SQLITE_ERROR;
    }
    const FolderCatalog::Table* table = context->catalog->find(argv[2]);
    if (!table) {
        *error = sqlite3_mprintf("no such table: %s", argv[2]);
        return SQLITE_ERROR;
    }
    // The schema has to be declared before the table object is handed back; if SQLite rejects the
    // declaration, connect fails with SQLite's own message.
    const int rc = sqlite3_declare_vtab(db, table->declaration.c_str());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    try {
        *out = new DbfVirtualTable(*context, table->name, table->path, table->fields);
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

int disconnect(sqlite3_vtab* vtab)
{
    delete tableOf(vtab);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    return guarded(vtab, [&] { tableOf(vtab)->bestIndex(info); });
}

int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    return guarded(vtab, [&] {
        auto* cursor = new DbfCursor(*tableOf(vtab));
        // A cursor opened outside a step has no owner; the cursor's destructor detaches it from
        // both the statement and the table.
        if (EngineStatement* statement = tableOf(vtab)->context().stepping) {
            cursor->owner = statement;
            statement->attach(cursor);
        }
        *out = cursor;
    });
}

int close(sqlite3_vtab_cursor* cursor)
{
    delete cursorOf(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int indexNumber, const char*, int argc, sqlite3_value** argv)
{
    return guarded(cursor->pVtab, [&] { cursorOf(cursor)->filter(indexNumber, argc, argv); });
}

int next(sqlite3_vtab_cursor* cursor)
{
    return guarded(cursor->pVtab, [&] { cursorOf(cursor)->next(); });
}

int eof(sqlite3_vtab_cursor* cursor) { return cursorOf(cursor)->eof() ? 1 : 0; }

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int i)
{
    try {
        cursorOf(cursor)->column(context, i);
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        // xColumn reports failure through the result context; the code is returned as well.
        sqlite3_result_error_nomem(context);
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
        return SQLITE_ERROR;
    }
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out)
{
    *out = cursorOf(cursor)->recno();
    return SQLITE_OK;
}

int update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid)
{
    return guarded(vtab, [&] { tableOf(vtab)->update(argc, argv, rowid); });
}

int begin(sqlite3_vtab* vtab)
{
    return guarded(vtab, [&] { tableOf(vtab)->begin(); });
}

int sync(sqlite3_vtab* vtab)
{
    return guarded(vtab, [&] { tableOf(vtab)->sync(); });
}

int finish(sqlite3_vtab* vtab)
{
    // Commit and rollback only drop the collected writes and the write handle, because sync has
    // already written or thrown.
    tableOf(vtab)->finish();
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m{};
    m.iVersion = 1;
    // Create and connect are one function: CREATE VIRTUAL TABLE makes no file and only binds a
    // file the catalog already knows.
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect; // the file stays; only the schema forgets it
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    m.xUpdate = update;
    m.xBegin = begin;
    m.xSync = sync;
    m.xCommit = finish;
    m.xRollback = finish;
    return m;
}

} // namespace

const sqlite3_module& DbfModule::module()
{
    // Built once on first use and kept for the program's lifetime, since SQLite keeps the pointer
    // given at registration.
    static const sqlite3_module m = makeModule();
    return m;
}

} // namespace dbase
