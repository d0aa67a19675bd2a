#pragma once

#include "Engine.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace dbase {

class DbfCursor;
class FolderCatalog;
struct ModuleContext;

// A prepared statement of the engine. The result is updatable when every column is a field of
// one table of the folder and the plan reads that table through a single scan whose current
// record is each result row (no sorter, no aggregate, no second cursor); the record number
// of a row is then that scan's current record.
class EngineStatement : public Engine::Statement {
public:
    // Takes the statement over; a null statement is a text without any (no result, no rows).
    EngineStatement(sqlite3_stmt* statement, ModuleContext& context);
    ~EngineStatement() override;

    const std::vector<Engine::Column>& columns() const override { return columns_; }
    const std::string& updatableTable() const override { return updatableTable_; }
    bool step() override;
    std::uint32_t recno() const override;
    int type(int column) const override;
    std::string_view text(int column) const override;
    double real(int column) const override;
    std::int64_t integer(int column) const override;

    // Cursors that SQLite opens while this statement steps.
    void attach(DbfCursor* cursor);
    void detach(DbfCursor* cursor);

    // The kind, width and decimals of a declared type as the tables declare them.
    static void describe(Engine::Column& column);

private:
    void readColumns();
    bool planIsOneScan() const;

    sqlite3_stmt* statement_;
    ModuleContext& context_;
    std::vector<Engine::Column> columns_;
    std::string updatableTable_;
    std::vector<DbfCursor*> cursors_;
};

} // namespace dbase
