/*
 * Runs SQL through the dBASE engine and feeds each result to a ResultSink. execute describes the
 * columns and passes the updatable table name, which is empty when rows do not come from one
 * table. It then streams rows as reused Cell arrays, decoding .dbf records directly when the
 * engine gives whole records. Update, insert and delete convert layer Values to engine values and
 * address rows by record number. Update and delete also pass the expected old values, adjusted by
 * asRead to how a .dbf text field reads back.
 */
#include "DbaseProvider.h"

#include "FieldText.h"

#include "base/AsciiCase.h"
#include "base/SqlQuote.h"
#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/engine/Engine.h"

#include <algorithm>

namespace db {

namespace {

using Kind = dbase::Engine::ColumnKind;

// Kind::Other, and any value outside the switch, maps to ColumnKind::Other.
ColumnKind kindOf(Kind k)
{
    switch (k) {
    case Kind::Text: return ColumnKind::Text;
    case Kind::Date: return ColumnKind::Date;
    case Kind::Number: return ColumnKind::Float;
    case Kind::Logical: return ColumnKind::Boolean;
    case Kind::Integer: return ColumnKind::Integer;
    case Kind::Other: break;
    }
    return ColumnKind::Other;
}

// The rows of the engine's own whole-table read, each cell decoded straight from the record into
// what the sink takes: the same values SQLite would give, without making them first.
void fromRecords(dbase::Engine::Statement& stmt, bool updatable, std::vector<Cell>& cells, ResultSink& sink)
{
    const dbase::DbfTable& table = *stmt.recordTable();
    const std::vector<int>& fieldOf = stmt.recordFields();
    const std::size_t n = cells.size();
    // Each column's field type letter is looked up once, not once per row.
    std::vector<char> types(n);
    for (std::size_t c = 0; c < n; ++c)
        types[c] = table.fields()[static_cast<std::size_t>(fieldOf[c])].type;
    std::vector<std::string> scratch(n);
    do {
        const std::uint8_t* record = stmt.record();
        for (std::size_t c = 0; c < n; ++c) {
            const auto field = static_cast<std::size_t>(fieldOf[c]);
            Cell& cell = cells[c];
            switch (types[c]) {
            case 'C':
                cell.type = Cell::Text;
                cell.text = table.textView(field, record, scratch[c]);
                break;
            case 'N':
            case 'F':
                // Number and float fields that fail to decode become NULL.
                cell.type = table.decodeNumber(field, record, cell.number) ? Cell::Number : Cell::Null;
                break;
            case 'D': {
                cell.type = table.decodeDate(field, record, cell.date) ? Cell::Date : Cell::Null;
                break;
            }
            case 'L': {
                bool b = false;
                // A logical field goes out as the number 1 or 0; one that fails to decode is NULL.
                cell.type = table.decodeLogical(field, record, b) ? Cell::Number : Cell::Null;
                cell.number = b ? 1 : 0;
                break;
            }
            default:
                cell.type = Cell::Null;
            }
        }
        // The record number is passed only for an updatable result; read-only rows carry 0.
        sink.row(updatable ? stmt.recno() : 0, cells.data());
    } while (stmt.step());
}

// Strings, numbers and dates carry over; any other alternative of Value, including the empty one,
// becomes NULL for the engine.
dbase::DbfValue toDbf(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<double>(&v))
        return *n;
    if (const auto* d = std::get_if<Date>(&v))
        return *d;
    return std::monostate{};
}

dbase::Engine::Values toDbf(const Provider::Values& values)
{
    dbase::Engine::Values out;
    out.reserve(values.size());
    for (const auto& [name, v] : values)
        out.emplace_back(name, toDbf(v));
    return out;
}

void requireTable(const std::string& table)
{
    if (table.empty())
        throw dbase::DbaseError("The result of this query is not updatable: its rows do not come from one table");
}

} // namespace

DbaseProvider::DbaseProvider(const std::string& connectionString)
    : engine_(std::make_unique<dbase::Engine>(connectionString))
{
}

DbaseProvider::~DbaseProvider() = default;

void DbaseProvider::execute(const std::string& text, ResultSink& sink)
{
    auto stmt = engine_->prepare(text);
    const auto& cols = stmt->columns();
    std::vector<ProviderColumn> columns;
    std::vector<ColumnKind> kinds;
    columns.reserve(cols.size());
    for (const auto& c : cols) {
        ProviderColumn pc;
        pc.name = c.name;
        pc.kind = kindOf(c.kind);
        pc.table = c.table;
        pc.origin = c.originName;
        pc.size = c.size;
        kinds.push_back(pc.kind);
        columns.push_back(std::move(pc));
    }
    if (columns.empty()) {
        // Not a query: it still runs, and the caller learns that it gave no result set.
        while (stmt->step()) {
        }
        sink.beginResult(columns, {});
        return;
    }
    const std::string& table = stmt->updatableTable();
    sink.beginResult(columns, table);
    const bool updatable = !table.empty();
    std::vector<Cell> cells(columns.size());
    // With no rows, the sink has still begun the result, so it learns the columns and gets no
    // rows.
    if (!stmt->step())
        return;
    // A non-null record() after the first step means the engine reads whole records. fromRecords
    // then handles this row and every later one.
    if (stmt->record()) {
        fromRecords(*stmt, updatable, cells, sink);
        return;
    }
    const int n = static_cast<int>(columns.size());
    do {
        for (int c = 0; c < n; ++c) {
            Cell& cell = cells[c];
            switch (stmt->type(c)) {
            case dbase::ValueType::Null:
                cell.type = Cell::Null;
                break;
            case dbase::ValueType::Integer:
                cell.type = Cell::Number;
                cell.number = static_cast<double>(stmt->integer(c));
                break;
            case dbase::ValueType::Real:
                cell.type = Cell::Number;
                cell.number = stmt->real(c);
                break;
            case dbase::ValueType::Text:
                cell.text = stmt->text(c);
                // Text in a date column is read as an ISO date from its first ten characters; text
                // that is not a valid date becomes NULL.
                if (kinds[c] != ColumnKind::Date)
                    cell.type = Cell::Text;
                else
                    cell.type = FieldText::readIsoDate(cell.text, cell.date) ? Cell::Date : Cell::Null;
            }
        }
        sink.row(updatable ? stmt->recno() : 0, cells.data());
    } while (stmt->step());
}

// A text field of a .dbf file has no NULL: blanks read as empty text. A row the layer wrote
// itself holds NULL for the text fields nobody typed, so the check expects empty text there.
dbase::Engine::Values DbaseProvider::asRead(const std::string& table, const Values& expected)
{
    dbase::Engine::Values out = toDbf(expected);
    // When no expected value is NULL, nothing needs changing and no statement is prepared.
    if (std::none_of(out.begin(), out.end(), [](const auto& v) { return dbase::isNull(v.second); }))
        return out;
    // "where 0" selects no rows; the statement only gives the table's columns and their kinds.
    auto stmt = engine_->prepare("select * from " + base::sqlQuoted(table, '"') + " where 0");
    for (auto& [name, value] : out) {
        if (!dbase::isNull(value))
            continue;
        // A column matches by its origin name when it has one, else by its result name, without
        // case. A NULL expected for a text column becomes empty text; other NULLs stay.
        for (const auto& c : stmt->columns())
            if (c.kind == Kind::Text && base::equalNoCase(c.originName.empty() ? c.name : c.originName, name))
                value = std::string();
    }
    return out;
}

void DbaseProvider::updateRow(const std::string& table, std::uint32_t recno, const Values& expected,
                              const Values& changes)
{
    // requireTable throws DbaseError for an empty table name before the engine is touched.
    requireTable(table);
    engine_->updateRecord(table, recno, asRead(table, expected), toDbf(changes));
}

std::uint32_t DbaseProvider::insertRow(const std::string& table, const Values& values)
{
    requireTable(table);
    // Returns the engine's record number of the new row.
    return engine_->insertRecord(table, toDbf(values));
}

void DbaseProvider::deleteRow(const std::string& table, std::uint32_t recno, const Values& expected)
{
    requireTable(table);
    engine_->deleteRecord(table, recno, asRead(table, expected));
}

} // namespace db
