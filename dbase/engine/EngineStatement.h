#pragma once

#include "Engine.h"
#include "FieldValue.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace dbase {

class DbfCursor;
class RecordScan;
class FolderCatalog;
struct ModuleContext;

// A prepared statement of the engine. The result is updatable when every column is a field of
// one table of the folder (by SQLite's column metadata) and the statement's text reads that
// table alone, each row one of its records (StatementShape); the record number of a row is then
// the current record of the table's one scan.
class EngineStatement : public Engine::Statement {
public:
    // Takes the statement over; a null statement is a text without any (no result, no rows).
    EngineStatement(sqlite3_stmt* statement, ModuleContext& context);
    ~EngineStatement() override;

    const std::vector<Engine::Column>& columns() const override { return columns_; }
    const std::string& updatableTable() const override { return updatableTable_; }
    bool step() override;
    std::uint32_t recno() const override;
    ValueType type(int column) const override;
    std::string_view text(int column) const override;
    double real(int column) const override;
    std::int64_t integer(int column) const override;
    const std::uint8_t* record() const override;
    const DbfTable* recordTable() const override;
    const std::vector<int>& recordFields() const override;

    // Whether the statement only reads (its scans then never meet an UPDATE's unchanged columns).
    bool readOnly() const { return readOnly_; }

    // Cursors that SQLite opens while this statement steps.
    void attach(DbfCursor* cursor);
    void detach(DbfCursor* cursor);

    // The kind, width and decimals of a declared type as the tables declare them.
    static void describe(Engine::Column& column);

private:
    void readColumns();
    sqlite3_value* value(int column) const;
    bool stepScan();
    const FieldValue& scanValue(int column) const;

    sqlite3_stmt* statement_;
    ModuleContext& context_;
    std::vector<Engine::Column> columns_;
    std::string updatableTable_;
    std::vector<DbfCursor*> cursors_;
    // A plain read of the whole table, run without SQLite's stepping: the scan, the field of
    // each column, and the current record's values as they are asked for.
    std::unique_ptr<RecordScan> scan_;
    std::vector<int> scanFields_;
    mutable std::vector<FieldValue> scanValues_;
    mutable std::vector<char> scanDecoded_;
    bool scanDone_ = false;
    bool readOnly_ = true;
    // The current row's values, fetched once per column: valid until the next step.
    mutable std::vector<sqlite3_value*> row_;
    mutable std::string converted_; // a plain read's number asked for as text
};

} // namespace dbase
