/*
 * Wraps a prepared SQLite statement for the engine and works out whether its rows can be written
 * back to one folder table. The constructor reads each result column's name, origin and declared
 * type, then decides updatability from two checks: every column must be a field of one catalog
 * table, and an EXPLAIN of the plan must show a single scan. While step runs, the shared
 * ModuleContext names this statement, so cursors the virtual table opens meanwhile attach to it.
 * recno then reads the record of the one attached cursor.
 */
#include "EngineStatement.h"

#include "AsciiCase.h"
#include "DbaseError.h"
#include "DbfCursor.h"
#include "DbfVirtualTable.h"
#include "FolderCatalog.h"
#include "ModuleContext.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace dbase {

namespace {

// SQLite returns null for names and types it cannot supply; those become empty strings here.
std::string textOrEmpty(const char* s) { return s ? s : ""; }

// Plan steps after which a result row is no longer the scan's current record, or that read
// something besides the one table.
const std::set<std::string, std::less<>> kRefusedOpcodes = {
    "SorterOpen", "OpenEphemeral", "OpenAutoindex", "OpenPseudo", "OpenRead", "OpenWrite", "OpenDup",
    "ReopenIdx", "AggStep", "AggStep1", "AggFinal", "AggValue", "AggInverse", "InitCoroutine",
    "RowSetAdd", "RowSetRead", "RowSetTest", "SorterSort", "Sort",
};

} // namespace

EngineStatement::EngineStatement(sqlite3_stmt* statement, ModuleContext& context)
    : statement_(statement), context_(context)
{
    // A constructor that throws never runs the destructor, so the statement taken over must be
    // finalized here before the exception goes on.
    try {
        readColumns();
    } catch (...) {
        sqlite3_finalize(statement_);
        throw;
    }
}

EngineStatement::~EngineStatement()
{
    // Cursors can outlive the statement, so their back-pointers are cleared to stop them reaching
    // a destroyed object.
    for (DbfCursor* cursor : cursors_)
        cursor->owner = nullptr;
    cursors_.clear();
    // The shared context must not keep naming a statement that no longer exists.
    if (context_.stepping == this)
        context_.stepping = nullptr;
    sqlite3_finalize(statement_);
}

void EngineStatement::describe(Engine::Column& c)
{
    const std::string type = lowerAscii(c.declType);
    // open is the index of the opening parenthesis. For "numeric(10,2)", open is 7, parsing starts
    // at "10", size becomes 10, and the text after the comma gives decimals 2. Without a comma,
    // decimals keeps its prior value.
    auto numbers = [&](std::size_t open) {
        const char* p = c.declType.c_str() + open + 1;
        char* end = nullptr;
        c.size = static_cast<int>(std::strtol(p, &end, 10));
        if (end && *end == ',')
            c.decimals = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    };
    // Matching uses the lower-cased copy, while the numbers are parsed from declType; both strings
    // have the same positions.
    if (type.rfind("char(", 0) == 0) {
        c.kind = Engine::ColumnKind::Text;
        numbers(4);
    } else if (type.rfind("numeric(", 0) == 0) {
        c.kind = Engine::ColumnKind::Number;
        numbers(7);
    } else if (type == "date") {
        c.kind = Engine::ColumnKind::Date;
        c.size = 8;
    } else if (type == "logical") {
        c.kind = Engine::ColumnKind::Logical;
        c.size = 1;
    } else {
        c.kind = Engine::ColumnKind::Other;
    }
}

void EngineStatement::readColumns()
{
    if (!statement_)
        return;
    const int n = sqlite3_column_count(statement_);
    columns_.reserve(static_cast<std::size_t>(n));
    // Only read-only statements with at least one column can qualify. Any later column that fails
    // the checks below turns this off for the rest of the loop.
    bool oneTable = n > 0 && sqlite3_stmt_readonly(statement_);
    std::string table;
    const FolderCatalog::Table* entry = nullptr;
    for (int i = 0; i < n; ++i) {
        Engine::Column c;
        c.name = textOrEmpty(sqlite3_column_name(statement_, i));
        c.table = textOrEmpty(sqlite3_column_table_name(statement_, i));
        c.originName = textOrEmpty(sqlite3_column_origin_name(statement_, i));
        c.declType = textOrEmpty(sqlite3_column_decltype(statement_, i));
        if (c.originName.empty())
            c.declType.clear(); // a computed column: its kind comes from its values
        describe(c);

        // Every column a field of the same table of the folder.
        const std::string database = textOrEmpty(sqlite3_column_database_name(statement_, i));
        if (oneTable) {
            // The first column fixes the table that every other column must share. A name the
            // catalog does not know leaves entry null and rules the result out.
            if (i == 0) {
                table = c.table;
                entry = context_.catalog->find(table);
            }
            // The column must come from the "temp" database, name the same table (ignoring case)
            // and match one of that table's fields by name (also ignoring case).
            oneTable = entry && database == "temp" && equalNoCase(c.table, table) &&
                       std::any_of(entry->fields.begin(), entry->fields.end(),
                                   [&](const DbfField& f) { return equalNoCase(f.name, c.originName); });
        }
        columns_.push_back(std::move(c));
    }
    // The plan is examined only after all columns pass, since preparing the EXPLAIN costs a second
    // prepare.
    if (oneTable && planIsOneScan())
        updatableTable_ = entry->name;
}

bool EngineStatement::planIsOneScan() const
{
    const char* sql = sqlite3_sql(statement_);
    if (!sql)
        return false;
    // The same SQL is prepared again on the same connection with EXPLAIN in front. Each of its
    // rows is one plan step, with the opcode name in column 1.
    const std::string text = std::string("EXPLAIN ") + sql;
    sqlite3_stmt* explain = nullptr;
    // If the EXPLAIN cannot be prepared, the result is simply not updatable.
    if (sqlite3_prepare_v2(sqlite3_db_handle(statement_), text.c_str(), static_cast<int>(text.size()), &explain,
                           nullptr) != SQLITE_OK || !explain)
        return false;
    int scans = 0, filters = 0, results = 0;
    bool refused = false;
    int rc;
    // The loop stops at the first refused opcode, since nothing after it can make the plan
    // acceptable.
    while (!refused && (rc = sqlite3_step(explain)) == SQLITE_ROW) {
        const std::string opcode = textOrEmpty(reinterpret_cast<const char*>(sqlite3_column_text(explain, 1)));
        if (opcode == "VOpen")
            ++scans;
        else if (opcode == "VFilter")
            ++filters;
        else if (opcode == "ResultRow")
            ++results;
        else if (kRefusedOpcodes.find(opcode) != kRefusedOpcodes.end())
            refused = true;
    }
    sqlite3_finalize(explain);
    // Exactly one virtual-table open, one filter and one result row are required. A join or second
    // scan shows up as a second VOpen.
    return !refused && scans == 1 && filters == 1 && results == 1;
}

bool EngineStatement::step()
{
    if (!statement_)
        return false;
    // The previous value is restored afterwards, so a statement stepped from inside another
    // statement's step hands attribution back to the outer one.
    EngineStatement* outer = context_.stepping;
    context_.stepping = this;
    const int rc = sqlite3_step(statement_);
    context_.stepping = outer;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, so the error text is taken while it still describes
    // this failure.
    const std::string message = sqlite3_errmsg(sqlite3_db_handle(statement_));
    sqlite3_reset(statement_);
    throw DbaseError(message);
}

std::uint32_t EngineStatement::recno() const
{
    // A non-updatable result, or any number of attached cursors other than one, gives 0.
    if (updatableTable_.empty() || cursors_.size() != 1)
        return 0;
    return cursors_.front()->recno();
}

void EngineStatement::attach(DbfCursor* cursor) { cursors_.push_back(cursor); }

void EngineStatement::detach(DbfCursor* cursor) { std::erase(cursors_, cursor); }

int EngineStatement::type(int column) const { return sqlite3_column_type(statement_, column); }

std::string_view EngineStatement::text(int column) const
{
    // sqlite3_column_bytes is called after sqlite3_column_text so that the length is that of the
    // UTF-8 text. A SQL NULL gives an empty view.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return {p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

double EngineStatement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::int64_t EngineStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

} // namespace dbase
