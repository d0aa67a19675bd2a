/*
 * Implements the query's client-side cursor. open() runs the command text through the connection's
 * provider, with Impl as the ResultSink that maps result columns to fields and fills a RowStore.
 * open() then swaps in the new field layout and notifies the attached data sources. Navigation
 * moves a current index over an order of row slots, finishing any pending change first. textAt and
 * valueAt read any held row, taking Impl's buffer for the row bufferRow marks. Fields reach their
 * data through column_, which open sets, with -1 marking a field the result left unmapped.
 */
#include "Query.h"

#include "AnsiText.h"
#include "Connection.h"
#include "DataSource.h"
#include "DateField.h"
#include "DbError.h"
#include "FieldText.h"
#include "FloatField.h"
#include "ProviderMessage.h"
#include "QueryImpl.h"
#include "StringField.h"

#include <algorithm>

namespace db {

namespace {

// Field names match like SQL names: ASCII letters without regard to case, other bytes exactly.
// Equal bytes are the common case; unequal ones must be one letter in two cases.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Setting bit 0x20 folds an ASCII capital to lower case. Unequal bytes match only when
        // both fold to the same letter a–z, so '@' (0x40) and '`' (0x60) stay different although
        // they fold alike.
        const unsigned lower = x | 0x20u;
        if (lower != (y | 0x20u) || lower < 'a' || lower > 'z')
            return false;
    }
    return true;
}

// A fixed field fits a column of its own kind or a column of kind Other, whose cells decide their
// type. Integer and Boolean columns fit no field kind.
bool kindFits(FieldKind field, ColumnKind column)
{
    switch (field) {
    case FieldKind::String: return column == ColumnKind::Text || column == ColumnKind::Other;
    case FieldKind::Date: return column == ColumnKind::Date || column == ColumnKind::Other;
    case FieldKind::Float: return column == ColumnKind::Float || column == ColumnKind::Other;
    }
    return false;
}

// Fixed fields always get a typed store column, never Any.
RowStore::Kind storeKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String: return RowStore::Kind::Text;
    case FieldKind::Date: return RowStore::Kind::Date;
    case FieldKind::Float: return RowStore::Kind::Float;
    }
    return RowStore::Kind::Any;
}

} // namespace

// --- Impl ---------------------------------------------------------------------------------

void Query::Impl::notify(DataEvent event, Field* field)
{
    if (sources.empty())
        return;
    // Iterates a copy because a source's notify may attach or detach sources during the loop.
    const std::vector<DataSource*> copy = sources;
    for (DataSource* s : copy)
        s->notify(event, field);
}

// Always throws; the message carries the query name as a prefix, e.g. "Q1: Field 'X' not found".
void Query::Impl::fail(const std::string& message) const
{
    throw DbError(name + ": " + message);
}

bool Query::Impl::isNull(int row, int column) const
{
    // A closed query, an unmapped column (-1), or a row out of range all read as null. The row
    // bufferRow picks reads from the buffer, and every other row reads from the store through its
    // slot.
    if (state == QueryState::Inactive || column < 0 || row < 0 || row >= count())
        return true;
    if (bufferRow(row))
        return db::isNull(buffer[column]);
    return store.isNull(slotOf(row), column);
}

Value Query::Impl::valueAt(int row, int column) const
{
    // Same cases as isNull, giving an empty Value.
    if (state == QueryState::Inactive || column < 0 || row < 0 || row >= count())
        return {};
    if (bufferRow(row))
        return buffer[column];
    return store.value(slotOf(row), column);
}

void Query::Impl::ensureActive() const
{
    if (state == QueryState::Inactive)
        fail("Cannot perform this operation on a closed dataset");
}

Provider& Query::Impl::provider() const
{
    // Throws unless a connection is set and connected.
    if (!connection || !connection->connected())
        fail("Connection is closed");
    return connection->provider();
}

void Query::Impl::beginResult(const std::vector<ProviderColumn>& columns, const std::string& updatableTable)
{
    // Builds the mapping into pending, not into the live fields, so a failed open leaves the
    // offered layout untouched. No columns means the text gave no result set, which open() reports
    // afterwards.
    pending.gotResult = true;
    pending.hasColumns = !columns.empty();
    if (columns.empty())
        return;
    pending.table = updatableTable;
    const bool anyTableColumn = std::any_of(columns.begin(), columns.end(),
                                            [](const ProviderColumn& c) { return !c.table.empty(); });
    std::vector<RowStore::Kind> kinds;
    // The result offers its own columns when the query has no fixed fields, or when every column
    // is computed (none names an origin table). Otherwise the fixed list is matched by name.
    if (fixed.empty() || !anyTableColumn) {
        // A result of computed columns only (an aggregate) offers its own columns.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ProviderColumn& col = columns[c];
            std::unique_ptr<Field> f;
            RowStore::Kind kind;
            if (col.kind == ColumnKind::Text) {
                // Width falls back to 255 when the provider reports none.
                f = std::make_unique<StringField>(q, "", col.name, col.size > 0 ? col.size : 255);
                kind = RowStore::Kind::Text;
            } else if (col.kind == ColumnKind::Date) {
                f = std::make_unique<DateField>(q, "", col.name);
                kind = RowStore::Kind::Date;
            } else {
                // A number, or a computed column whose kind its values tell (NULL only: a float).
                f = std::make_unique<FloatField>(q, "", col.name);
                // An Other column is stored as Any, so each cell keeps the type it arrived in.
                // open() later re-offers it as a text field if any cell held text.
                kind = col.kind == ColumnKind::Other ? RowStore::Kind::Any : RowStore::Kind::Float;
            }
            // source maps offered column i to provider column c; for own columns the two are
            // equal.
            pending.source.push_back(static_cast<int>(c));
            pending.offered.push_back(f.get());
            pending.origin.push_back(col.origin);
            pending.own.push_back(std::move(f));
            kinds.push_back(kind);
        }
    } else {
        // Each fixed field takes the first column whose name matches and must fit its kind. The
        // first field that fails throws out of execute, so open aborts.
        for (const auto& f : fixed) {
            int found = -1;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (sameName(columns[c].name, f->fieldName())) {
                    found = static_cast<int>(c);
                    break;
                }
            if (found < 0)
                fail("Field '" + f->fieldName() + "' not found");
            if (!kindFits(f->kind(), columns[found].kind))
                fail("Type mismatch for field '" + f->fieldName() + "', expecting: " + Field::kindName(f->kind())
                     + " actual: " + columnKindName(columns[found].kind));
            // Store columns follow the fixed-field order, not the result order; source[i] names
            // the provider column feeding field i.
            pending.source.push_back(found);
            pending.offered.push_back(f.get());
            pending.origin.push_back(columns[found].origin);
            kinds.push_back(storeKind(f->kind()));
        }
    }
    // One kind per offered field; row() appends into the store shaped here, so beginResult must
    // precede the rows of its result.
    store.reset(kinds);
}

void Query::Impl::row(std::uint32_t recno, const Cell* cells)
{
    // Cells arrive in provider column order; appendRow picks them through pending.source.
    store.appendRow(recno, cells, pending.source);
}

// --- Query --------------------------------------------------------------------------------

Query::Query(std::string name, Connection* connection) : d(std::make_unique<Impl>(*this))
{
    d->name = std::move(name);
    setConnection(connection);
}

Query::~Query()
{
    close();
    // Works from a copy because detach erases from d->sources and calls setDataSet on the source.
    const std::vector<DataSource*> sources = d->sources;
    for (DataSource* s : sources)
        detach(s);
    setConnection(nullptr);
}

const std::string& Query::name() const { return d->name; }
Connection* Query::connection() const { return d->connection; }

void Query::setConnection(Connection* connection)
{
    // Setting the same connection does nothing. Any other change closes first, so no open result
    // outlives the connection it came from.
    if (connection == d->connection)
        return;
    close();
    if (d->connection)
        d->connection->detachQuery(this);
    d->connection = connection;
    if (connection)
        connection->attachQuery(this);
}

StringField& Query::addStringField(std::string componentName, std::string fieldName, int size)
{
    return d->addField<StringField>(std::move(componentName), std::move(fieldName), size);
}

DateField& Query::addDateField(std::string componentName, std::string fieldName)
{
    return d->addField<DateField>(std::move(componentName), std::move(fieldName));
}

FloatField& Query::addFloatField(std::string componentName, std::string fieldName)
{
    return d->addField<FloatField>(std::move(componentName), std::move(fieldName));
}

void Query::beginLoading() { d->loading = true; }
void Query::setStoredActive(bool active) { d->storedActive = active; }

void Query::endLoading()
{
    d->loading = false;
    // Opens only when the stored Active setting was true; a failed open throws from here.
    if (d->storedActive)
        open();
}

const std::vector<std::string>& Query::sql() const { return d->sql; }

void Query::clearSql()
{
    if (!d->loading)
        close();
    d->sql.clear();
}

void Query::setSql(std::string_view text)
{
    if (!d->loading)
        close();
    d->sql.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        // Splits at CR, LF or CR LF, so "a\r\nb\nc" gives three lines. A final break adds no empty
        // last line, but an empty line between two breaks is kept.
        const std::size_t e = text.find_first_of("\r\n", i);
        if (e == std::string_view::npos) {
            d->sql.emplace_back(text.substr(i));
            break;
        }
        d->sql.emplace_back(text.substr(i, e - i));
        i = e + 1;
        if (text[e] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    // Outside loading, a closed connection gets one quiet attempt; the next open tries again.
    if (!d->loading && !text.empty() && d->connection && !d->connection->connected()) {
        try {
            d->connection->open();
        } catch (...) {
        }
    }
}

std::string Query::commandText() const
{
    std::string text;
    for (const std::string& line : d->sql) {
        // Every line gets CR LF, the last included; no lines give an empty text.
        text += line;
        text += "\r\n";
    }
    return text;
}

void Query::open()
{
    if (d->state != QueryState::Inactive)
        return;
    if (!d->connection)
        d->fail("Missing Connection or ConnectionString");
    // Connecting may throw, leaving the query Inactive.
    if (!d->connection->connected())
        d->connection->open();
    Provider& provider = d->connection->provider();
    const std::string text = commandText();

    // Starts from an empty pending and store. On any failure both are cleared again before
    // rethrowing, so the query stays Inactive and holds nothing.
    d->pending = Impl::Pending{};
    d->store.clear();
    d->order.clear();
    try {
        // Empty SQL throws inside the try, so it is cleaned up like a provider failure.
        if (d->sql.empty())
            throw std::runtime_error("Command text was not set for the command object");
        // The provider streams into *d: beginResult first, then row once per row.
        callProvider([&] { provider.execute(text, *d); });
        if (!d->pending.hasColumns)
            d->fail("CommandText does not return a result set");
    } catch (...) {
        d->pending = Impl::Pending{};
        d->store.clear();
        throw;
    }

    // A computed column that held text is a text field.
    for (std::size_t i = 0; i < d->pending.own.size(); ++i) {
        if (d->store.kind(static_cast<int>(i)) == RowStore::Kind::Any && d->store.sawText(static_cast<int>(i))) {
            auto f = std::make_unique<StringField>(*this, "", d->pending.own[i]->fieldName(), 255);
            d->pending.offered[i] = f.get();
            d->pending.own[i] = std::move(f);
        }
    }
    // Rows start in fetch order: slots 0 to n-1.
    d->order.assignIdentity(d->store.slotCount());

    // Compares field pointers. A fixed-field query that reopens with the same mapping raises no
    // LayoutChange, while own columns are fresh objects and so always differ.
    const bool layoutChanged = d->offered != d->pending.offered;
    // Fixed fields are unmapped first; those not offered this time stay at -1 and read as null or
    // empty.
    for (auto& f : d->fixed)
        f->column_ = -1;
    // The previous own fields move to retired instead of being destroyed, so references to them
    // stay valid until the next open.
    d->retired = std::move(d->own);
    d->own = std::move(d->pending.own);
    d->offered = std::move(d->pending.offered);
    d->origin = std::move(d->pending.origin);
    for (std::size_t i = 0; i < d->offered.size(); ++i)
        d->offered[i]->column_ = static_cast<int>(i);
    d->table = std::move(d->pending.table);
    d->pending = Impl::Pending{};

    d->state = QueryState::Browse;
    // The cursor starts on row 0 with bof set; an empty result leaves cur at -1 with eof and bof
    // both true.
    d->cur = d->order.empty() ? -1 : 0;
    d->eof = d->order.empty();
    d->bof = true;
    // Listeners hear the state change first, then a layout change when fields changed, then the
    // data set change.
    d->notify(DataEvent::StateChange);
    if (layoutChanged)
        d->notify(DataEvent::LayoutChange);
    d->notify(DataEvent::DataSetChange);
}

void Query::close()
{
    if (d->state == QueryState::Inactive)
        return;
    d->state = QueryState::Inactive;
    // A pending change is dropped, not posted, before the rows go.
    d->dropChange();
    d->store.clear();
    d->order.clear();
    d->table.clear();
    d->cur = -1;
    d->eof = d->bof = true;
    d->notify(DataEvent::StateChange);
    d->notify(DataEvent::DataSetChange);
}

bool Query::active() const { return d->state != QueryState::Inactive; }
QueryState Query::state() const { return d->state; }
const std::vector<Field*>& Query::fields() const { return d->offered; }

Field* Query::findField(std::string_view name)
{
    // Returns the first offered field matching by SQL name rules; fixed fields the result did not
    // offer are not found.
    for (Field* f : d->offered)
        if (sameName(f->fieldName(), name))
            return f;
    return nullptr;
}

Field& Query::fieldByName(std::string_view name)
{
    if (Field* f = findField(name))
        return *f;
    d->fail("Field '" + std::string(name) + "' not found");
}

// A closed query reports both eof and bof.
bool Query::eof() const { return d->state == QueryState::Inactive || d->eof; }
bool Query::bof() const { return d->state == QueryState::Inactive || d->bof; }
bool Query::isEmpty() const { return d->count() == 0; }
int Query::recordCount() const { return d->state == QueryState::Inactive ? 0 : d->count(); }
int Query::currentRow() const { return d->state == QueryState::Inactive ? -1 : d->cur; }

void Query::first()
{
    d->ensureActive();
    // Each move finishes a pending change first; posting can throw before the cursor moves.
    d->finishChange();
    const int old = d->cur;
    d->cur = d->count() ? 0 : -1;
    d->bof = true;
    d->eof = d->count() == 0;
    if (d->cur != old)
        d->notify(DataEvent::Scroll);
}

void Query::last()
{
    d->ensureActive();
    d->finishChange();
    const int old = d->cur;
    // On an empty result cur becomes -1 and both flags are set.
    d->cur = d->count() - 1;
    d->bof = d->count() == 0;
    d->eof = d->count() == 0;
    if (d->cur != old)
        d->notify(DataEvent::Scroll);
}

void Query::next()
{
    d->ensureActive();
    d->finishChange();
    // On the last row cur stays, eof is set, and no Scroll event is sent.
    if (d->cur + 1 < d->count()) {
        ++d->cur;
        d->eof = d->bof = false;
        d->notify(DataEvent::Scroll);
    } else {
        d->eof = true;
    }
}

void Query::prior()
{
    d->ensureActive();
    d->finishChange();
    if (d->cur > 0) {
        --d->cur;
        d->eof = d->bof = false;
        d->notify(DataEvent::Scroll);
    } else {
        d->bof = true;
    }
}

int Query::moveBy(int distance)
{
    d->ensureActive();
    d->finishChange();
    const int n = d->count();
    if (n == 0) {
        d->eof = d->bof = true;
        return 0;
    }
    // Clamped to the row range. With cur 8 of 10 rows and distance 5, the target is 9 and moved is
    // 1; eof is set because 1 < 5.
    const long target = std::clamp<long>(static_cast<long>(d->cur) + distance, 0, n - 1);
    const int moved = static_cast<int>(target - d->cur);
    d->cur = static_cast<int>(target);
    // A flag is set only when the move fell short in its direction; a distance of 0 clears both.
    d->eof = distance > 0 && moved < distance;
    d->bof = distance < 0 && moved > distance;
    if (moved)
        d->notify(DataEvent::Scroll);
    return moved;
}

void Query::moveTo(int row)
{
    d->ensureActive();
    d->finishChange();
    const int n = d->count();
    if (n == 0)
        return;
    // An out-of-range row clamps to an end. Both flags clear even without a move, and an empty
    // result changes nothing.
    row = std::clamp(row, 0, n - 1);
    d->eof = d->bof = false;
    if (row != d->cur) {
        d->cur = row;
        d->notify(DataEvent::Scroll);
    }
}

std::string Query::textAt(int row, const Field& field) const
{
    const int column = field.column_;
    // Empty for a closed query, an unmapped field, a row out of range, or a field of another
    // query.
    if (d->state == QueryState::Inactive || column < 0 || row < 0 || row >= d->count() || &field.query() != this)
        return {};
    const FormatSettings& settings = FormatSettings::current();
    if (d->bufferRow(row)) {
        const Value& v = d->buffer[column];
        if (const auto* s = std::get_if<std::string>(&v))
            return AnsiText::fit(*s, field.size());
        if (const auto* n = std::get_if<double>(&v))
            return FieldText::formatFloat(*n, settings.decimalSeparator);
        if (const auto* date = std::get_if<Date>(&v))
            return FieldText::formatDate(*date, settings);
        return {};
    }
    const std::uint32_t slot = d->slotOf(row);
    const RowStore& store = d->store;
    // For a text field over a Text column, textOf returns false for null. The text is copied once
    // and cut only when it does not fit.
    if (field.kind() == FieldKind::String && store.kind(column) == RowStore::Kind::Text) {
        std::string_view text;
        if (!store.textOf(slot, column, text))
            return {};
        return AnsiText::fits(text, field.size()) ? std::string(text) : AnsiText::fit(text, field.size());
    }
    if (store.isNull(slot, column))
        return {};
    switch (field.kind()) {
    case FieldKind::String:
        // A string field whose column is not Text: text cells are cut to size, and number cells
        // are formatted like floats.
        if (store.hasText(slot, column)) {
            const std::string_view text = store.text(slot, column);
            return AnsiText::fits(text, field.size()) ? std::string(text) : AnsiText::fit(text, field.size());
        }
        return FieldText::formatFloat(store.number(slot, column), settings.decimalSeparator);
    case FieldKind::Date:
        // Formatted with the current short date format.
        return FieldText::formatDate(store.date(slot, column), settings);
    case FieldKind::Float:
        return FieldText::formatFloat(store.number(slot, column), settings.decimalSeparator);
    }
    return {};
}

Value Query::valueAt(int row, const Field& field) const
{
    const int column = field.column_;
    // A field of another query gives an empty Value; closed queries and bad rows yield one from
    // Impl::valueAt.
    if (&field.query() != this)
        return {};
    Value v = d->valueAt(row, column);
    switch (field.kind()) {
    case FieldKind::String:
        // Strings longer than the field size are cut; a non-null value of another type becomes its
        // displayed text.
        if (const auto* s = std::get_if<std::string>(&v))
            return AnsiText::fits(*s, field.size()) ? std::move(v) : Value(AnsiText::fit(*s, field.size()));
        if (!db::isNull(v))
            return textAt(row, field);
        return v;
    case FieldKind::Float:
        // A computed column may hold a number as SQL text, which is written with a '.'.
        if (const auto* s = std::get_if<std::string>(&v)) {
            double n = 0;
            // SQL text always uses '.', so "2.5" reads as 2.5 whatever the locale separator; text
            // that is no number gives null.
            return FieldText::parseFloat(*s, ".", n) ? Value(n) : Value();
        }
        return std::holds_alternative<double>(v) ? v : Value();
    case FieldKind::Date:
        if (const auto* s = std::get_if<std::string>(&v)) {
            Date date;
            // Only a leading YYYY-MM-DD is read; any other text gives null.
            return FieldText::readIsoDate(*s, date) ? Value(date) : Value();
        }
        return std::holds_alternative<Date>(v) ? v : Value();
    }
    return {};
}

void Query::attach(DataSource* source)
{
    if (!source)
        return;
    // A source pointing elsewhere is only told to take this query as its data set. The query lists
    // a source only once its dataSet() is this query, and never twice.
    if (source->dataSet() != this) {
        source->setDataSet(this);
        return;
    }
    if (std::find(d->sources.begin(), d->sources.end(), source) == d->sources.end())
        d->sources.push_back(source);
}

void Query::detach(DataSource* source)
{
    // Removes every entry of the source, then clears its data set if it still points here.
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), source), d->sources.end());
    if (source && source->dataSet() == this)
        source->setDataSet(nullptr);
}

std::size_t Query::memoryHeld() const
{
    // Counts the store and the row order only.
    return d->store.bytes() + d->order.bytes();
}

} // namespace db
