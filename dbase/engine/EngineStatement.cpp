#include "EngineStatement.h"

#include "DbfCursor.h"
#include "DbfVirtualTable.h"
#include "FolderCatalog.h"
#include "ModuleContext.h"
#include "RecordScan.h"
#include "StatementShape.h"
#include "base/AsciiCase.h"
#include "dbase/codec/DbaseError.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

namespace dbase {

namespace {

std::string textOrEmpty(const char* s) { return s ? s : ""; }

// A text's leading number, as SQLite reads text as a number: blanks, a sign, then as much as
// reads as one; 0 when none does. from_chars, as the C library's readers follow the locale.
template <class Number>
Number leadingNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number value{};
    if constexpr (std::is_floating_point_v<Number>)
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    else
        std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

EngineStatement::EngineStatement(sqlite3_stmt* statement, ModuleContext& context)
    : statement_(statement), context_(context)
{
    try {
        readColumns();
    } catch (...) {
        sqlite3_finalize(statement_);
        throw;
    }
}

EngineStatement::~EngineStatement()
{
    for (DbfCursor* cursor : cursors_)
        cursor->owner = nullptr;
    cursors_.clear();
    if (context_.stepping == this)
        context_.stepping = nullptr;
    sqlite3_finalize(statement_);
}

void EngineStatement::describe(Engine::Column& c)
{
    const std::string type = base::lowerAscii(c.declType);
    auto numbers = [&](std::size_t open) {
        const char* p = c.declType.data() + open + 1;
        const char* const end = c.declType.data() + c.declType.size();
        const auto size = std::from_chars(p, end, c.size);
        if (size.ec == std::errc() && size.ptr < end && *size.ptr == ',')
            std::from_chars(size.ptr + 1, end, c.decimals);
    };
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
    readOnly_ = sqlite3_stmt_readonly(statement_) != 0;
    const int n = sqlite3_column_count(statement_);
    row_.assign(static_cast<std::size_t>(n), nullptr);
    columns_.reserve(static_cast<std::size_t>(n));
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
            if (i == 0) {
                table = c.table;
                entry = context_.catalog->find(table);
            }
            oneTable = entry && database == "temp" && base::equalNoCase(c.table, table) &&
                       std::any_of(entry->fields.begin(), entry->fields.end(),
                                   [&](const DbfField& f) { return base::equalNoCase(f.name, c.originName); });
        }
        columns_.push_back(std::move(c));
    }
    if (!oneTable)
        return;
    // The rows are records of the table by the statement's own text; a plain read of the whole
    // table is then run by the engine itself.
    const char* sql = sqlite3_sql(statement_);
    const StatementShape shape = StatementShape::of(sql ? sql : "");
    // The column metadata names the table under a view too: only the table itself, named
    // directly, has rows that are its records.
    if (!shape.rowsAreRecords || !base::equalNoCase(shape.table, entry->name) ||
        !(shape.schema.empty() || base::equalNoCase(shape.schema, "temp")))
        return;
    updatableTable_ = entry->name;
    if (!shape.wholeTable)
        return;
    std::vector<int> fields;
    fields.reserve(columns_.size());
    for (const Engine::Column& c : columns_) {
        const auto field = std::find_if(entry->fields.begin(), entry->fields.end(),
                                        [&](const DbfField& f) { return base::equalNoCase(f.name, c.originName); });
        fields.push_back(static_cast<int>(field - entry->fields.begin()));
    }
    scan_ = std::make_unique<RecordScan>(entry->path, entry->fields);
    scanFields_ = std::move(fields);
    scanValues_.resize(scanFields_.size());
    scanDecoded_.assign(scanFields_.size(), 0);
}

bool EngineStatement::step()
{
    if (scan_)
        return stepScan();
    if (!statement_)
        return false;
    EngineStatement* outer = context_.stepping;
    context_.stepping = this;
    std::fill(row_.begin(), row_.end(), nullptr);
    const int rc = sqlite3_step(statement_);
    context_.stepping = outer;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const std::string message = sqlite3_errmsg(sqlite3_db_handle(statement_));
    sqlite3_reset(statement_);
    throw DbaseError(message);
}

std::uint32_t EngineStatement::recno() const
{
    if (scan_)
        return scan_->recno();
    if (updatableTable_.empty() || cursors_.size() != 1)
        return 0;
    return cursors_.front()->recno();
}

const std::uint8_t* EngineStatement::record() const { return scan_ ? scan_->record() : nullptr; }

const DbfTable* EngineStatement::recordTable() const { return scan_ && scan_->isOpen() ? &scan_->table() : nullptr; }

const std::vector<int>& EngineStatement::recordFields() const
{
    static const std::vector<int> none;
    return scan_ ? scanFields_ : none;
}

// The whole-table read: the file is opened at the first step and let go after the last record.
bool EngineStatement::stepScan()
{
    if (scanDone_)
        return false;
    try {
        scan_->open();
        if (scan_->next()) {
            std::fill(scanDecoded_.begin(), scanDecoded_.end(), 0);
            return true;
        }
    } catch (...) {
        scan_->close();
        scanDone_ = true;
        throw;
    }
    scan_->close();
    scanDone_ = true;
    return false;
}

// A field of the current record, decoded when first asked for.
const FieldValue& EngineStatement::scanValue(int column) const
{
    static const FieldValue null;
    const std::uint8_t* record = scan_->record();
    if (!record || column < 0 || static_cast<std::size_t>(column) >= scanFields_.size())
        return null;
    const auto c = static_cast<std::size_t>(column);
    if (!scanDecoded_[c]) {
        const auto field = static_cast<std::size_t>(scanFields_[c]);
        scanValues_[c].read(scan_->table(), field, scan_->table().fields()[field].type, record);
        scanDecoded_[c] = 1;
    }
    return scanValues_[c];
}

void EngineStatement::attach(DbfCursor* cursor) { cursors_.push_back(cursor); }

void EngineStatement::detach(DbfCursor* cursor) { std::erase(cursors_, cursor); }

// One call into the statement per column and row; the value's own accessors are cheap. The
// values are only used on this thread, as the statement is.
sqlite3_value* EngineStatement::value(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= row_.size())
        return nullptr;
    sqlite3_value*& v = row_[static_cast<std::size_t>(column)];
    if (!v)
        v = sqlite3_column_value(statement_, column);
    return v;
}

ValueType EngineStatement::type(int column) const
{
    if (scan_)
        return scanValue(column).type;
    sqlite3_value* v = value(column);
    switch (v ? sqlite3_value_type(v) : SQLITE_NULL) {
    case SQLITE_INTEGER: return ValueType::Integer;
    case SQLITE_FLOAT: return ValueType::Real;
    case SQLITE_TEXT:
    case SQLITE_BLOB: return ValueType::Text;
    default: return ValueType::Null;
    }
}

std::string_view EngineStatement::text(int column) const
{
    if (scan_) {
        const FieldValue& v = scanValue(column);
        switch (v.type) {
        case ValueType::Text:
            return v.text;
        case ValueType::Real: { // as SQLite renders a REAL as text
            char buf[64];
            sqlite3_snprintf(sizeof buf, buf, "%!.15g", v.real);
            converted_ = buf;
            return converted_;
        }
        case ValueType::Integer:
            converted_ = std::to_string(v.integer);
            return converted_;
        default:
            return {};
        }
    }
    sqlite3_value* v = value(column);
    if (!v)
        return {};
    // Text is taken as it is (SQLite converts nothing for that); asking for it as C text would
    // make SQLite reallocate it to add a terminator.
    const void* p = sqlite3_value_type(v) == SQLITE_TEXT ? sqlite3_value_blob(v) : sqlite3_value_text(v);
    const auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
    return {p ? static_cast<const char*>(p) : "", p ? n : 0};
}

double EngineStatement::real(int column) const
{
    if (scan_) {
        const FieldValue& v = scanValue(column);
        if (v.type == ValueType::Text)
            return leadingNumber<double>(v.text);
        return v.type == ValueType::Real ? v.real : v.type == ValueType::Integer ? static_cast<double>(v.integer) : 0.0;
    }
    sqlite3_value* v = value(column);
    return v ? sqlite3_value_double(v) : 0.0;
}

std::int64_t EngineStatement::integer(int column) const
{
    if (scan_) {
        const FieldValue& v = scanValue(column);
        if (v.type == ValueType::Text)
            return leadingNumber<std::int64_t>(v.text);
        return v.type == ValueType::Integer ? v.integer : v.type == ValueType::Real ? static_cast<std::int64_t>(v.real) : 0;
    }
    sqlite3_value* v = value(column);
    return v ? sqlite3_value_int64(v) : 0;
}

} // namespace dbase
