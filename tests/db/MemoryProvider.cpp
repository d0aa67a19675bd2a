/*
 * Serves canned results and records writes for tests. execute logs each statement, looks up its
 * result by the text with trailing line breaks removed, then streams the rows into the sink one at
 * a time, numbering records from 1. Updates, inserts and deletes are appended to writes rather
 * than applied. A non-empty refuseWrites makes exactly one write throw. The helpers at the end
 * build column descriptions.
 */
#include "MemoryProvider.h"

#include <stdexcept>

namespace dbtest {

void MemoryProvider::execute(const std::string& text, db::ResultSink& sink)
{
    executed.push_back(text);
    // Trailing CR and LF are stripped, so "select * from t\r\n" finds the entry "select * from t".
    std::string key = text;
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    auto it = results.find(key);
    if (it == results.end())
        throw std::runtime_error("no such table: " + key + " \r\n");
    const Result& r = it->second;
    // A canned error throws before beginResult, so the sink sees nothing.
    if (!r.error.empty())
        throw std::runtime_error(r.error);
    sink.beginResult(r.columns, r.updatableTable);
    // A result without columns still announces itself but sends no rows, standing for a statement
    // with no result set.
    if (r.columns.empty())
        return;
    std::uint32_t recno = 1;
    // One buffer is reused for every row; each cell is reset first so no value from the previous
    // row remains.
    std::vector<db::Cell> cells(r.columns.size());
    for (const auto& row : r.rows) {
        for (std::size_t c = 0; c < r.columns.size(); ++c) {
            // Rows shorter than the column list are padded with NULL; the static gives the
            // reference a lasting object.
            static const db::Value null;
            const db::Value& v = c < row.size() ? row[c] : null; // the cell's view points into it
            db::Cell& cell = cells[c];
            cell = db::Cell{};
            // Any other Value alternative, NULL included, leaves the cell as default-constructed.
            if (const auto* s = std::get_if<std::string>(&v)) {
                cell.type = db::Cell::Text;
                cell.text = *s;
            } else if (const auto* n = std::get_if<double>(&v)) {
                cell.type = db::Cell::Number;
                cell.number = *n;
            } else if (const auto* d = std::get_if<db::Date>(&v)) {
                cell.type = db::Cell::Date;
                cell.date = *d;
            }
        }
        sink.row(recno++, cells.data());
    }
}

void MemoryProvider::refuse()
{
    // One-shot: the message is cleared before throwing, so only the next write fails and later
    // ones are recorded.
    if (!refuseWrites.empty()) {
        const std::string message = refuseWrites;
        refuseWrites.clear();
        throw std::runtime_error(message);
    }
}

void MemoryProvider::updateRow(const std::string& table, std::uint32_t recno, const Values& expected,
                               const Values& changes)
{
    refuse();
    writes.push_back({Write::Update, table, recno, expected, changes});
}

std::uint32_t MemoryProvider::insertRow(const std::string& table, const Values& values)
{
    refuse();
    // Inserted rows get record numbers from nextRecno, which is returned and then advanced.
    writes.push_back({Write::Insert, table, nextRecno, {}, values});
    return nextRecno++;
}

void MemoryProvider::deleteRow(const std::string& table, std::uint32_t recno, const Values& expected)
{
    // Checked before refuse, so this error leaves a pending refusal for the next write.
    if (table.empty())
        throw std::runtime_error("Not updatable.");
    refuse();
    writes.push_back({Write::Delete, table, recno, expected, {}});
}

db::ProviderColumn column(const std::string& name, db::ColumnKind kind, const std::string& table)
{
    db::ProviderColumn c;
    c.name = name;
    c.kind = kind;
    c.table = table;
    // Only columns that belong to a table get an origin; computedColumn passes an empty table, so
    // its columns have none.
    c.origin = table.empty() ? "" : name;
    return c;
}

db::ProviderColumn textColumn(const std::string& name, int size, const std::string& table)
{
    db::ProviderColumn c = column(name, db::ColumnKind::Text, table);
    c.size = size;
    return c;
}

db::ProviderColumn dateColumn(const std::string& name, const std::string& table)
{
    return column(name, db::ColumnKind::Date, table);
}

db::ProviderColumn floatColumn(const std::string& name, const std::string& table)
{
    return column(name, db::ColumnKind::Float, table);
}

db::ProviderColumn computedColumn(const std::string& name)
{
    return column(name, db::ColumnKind::Other, "");
}

} // namespace dbtest
