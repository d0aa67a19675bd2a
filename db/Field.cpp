/*
 * Implements the query fields. Readers go through the owning query's current row and its Impl:
 * state, row store, order and edit buffer. setAsText converts typed text by the field's kind,
 * using the current format settings. It stores the result in the edit buffer, marks the column
 * changed and notifies listeners. Query sets the column index; a field still at -1 skips the fast
 * path in asText and is refused by setAsText.
 */
#include "Field.h"

#include "AnsiText.h"
#include "DbError.h"
#include "DataSource.h"
#include "FieldText.h"
#include "Query.h"
#include "QueryImpl.h"

namespace db {

Field::Field(Query& query, std::string componentName, std::string fieldName, FieldKind kind, int size)
    : query_(query), componentName_(std::move(componentName)), fieldName_(std::move(fieldName)), kind_(kind),
      size_(size)
{
}

Field::~Field() = default;

const char* Field::kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String: return "String";
    case FieldKind::Date: return "Date";
    case FieldKind::Float: return "Float";
    }
    return "Unknown";
}

int Field::displayWidth() const
{
    return kind_ == FieldKind::String ? size_ : 10;
}

bool Field::rightAligned() const
{
    return kind_ == FieldKind::Float;
}

bool Field::isNull() const
{
    return query_.d->isNull(query_.currentRow(), column_);
}

std::string Field::asText() const
{
    // The common case without conversions: a text column of a held row nobody is changing.
    const Query::Impl& d = *query_.d;
    // The fast path needs browse state, a text field on an in-range text column, and a current
    // position within order. order maps that position to the stored row.
    if (d.state == QueryState::Browse && kind_ == FieldKind::String && column_ >= 0
        && static_cast<std::size_t>(column_) < d.store.columnCount()
        && d.store.kind(column_) == RowStore::Kind::Text && d.cur >= 0
        && static_cast<std::size_t>(d.cur) < d.order.size()) {
        std::string_view text;
        // A cell that textOf cannot give reads as empty text.
        if (!d.store.textOf(d.order[d.cur], column_, text))
            return {};
        // fits() is checked first, so text already within size bytes is copied without refitting.
        // A 12-byte text in a field of 10 goes through fit and comes back at most 10 bytes long.
        return AnsiText::fits(text, size_) ? std::string(text) : AnsiText::fit(text, size_);
    }
    return query_.textAt(query_.currentRow(), *this);
}

Value Field::value() const
{
    // String values are built from asText, so they are cut to size the same way.
    if (kind_ == FieldKind::String)
        return isNull() ? Value() : Value(asText());
    return query_.valueAt(query_.currentRow(), *this);
}

bool Field::acceptsCharacter(char32_t) const
{
    return true;
}

bool Field::fits(std::string_view) const
{
    return true;
}

bool Field::canModify() const
{
    // The column's origin names its table column; a column with an empty origin cannot be
    // modified.
    return query_.canModify() && column_ >= 0 && !query_.d->origin[column_].empty();
}

void Field::setAsText(std::string_view text)
{
    Query::Impl& d = *query_.d;
    if (d.state != QueryState::Edit && d.state != QueryState::Insert)
        throw DbError(d.name + ": Dataset not in edit or insert mode");
    if (column_ < 0)
        throw DbError(d.name + ": Field '" + fieldName_ + "' not found");
    Value v;
    const FormatSettings& settings = FormatSettings::current();
    switch (kind_) {
    case FieldKind::String:
        // Text is cut to size bytes of code page 936 here, so an over-long entry is stored
        // shortened rather than refused.
        v = AnsiText::fit(text, size_);
        break;
    case FieldKind::Date:
        // Empty text leaves v empty, storing NULL; the float case does the same.
        if (!text.empty()) {
            // The date already in the buffer, if any, is parseDate's reference for a two-digit
            // year.
            const Value& old = d.buffer[column_];
            const Date* reference = std::get_if<Date>(&old);
            Date date;
            if (!FieldText::parseDate(text, settings, reference, FieldText::thisYear(), date))
                throw DbError("'" + std::string(text) + "' is not a valid date");
            v = date;
        }
        break;
    case FieldKind::Float:
        if (!text.empty()) {
            double number;
            if (!FieldText::parseFloat(text, settings.decimalSeparator, number))
                throw DbError("'" + std::string(text) + "' is not a valid floating point value for field '"
                              + fieldName_ + "'");
            v = number;
        }
        break;
    }
    d.buffer[column_] = std::move(v);
    // Marks this column changed and the row modified, then tells listeners which field changed.
    d.changed[column_] = 1;
    d.modified = true;
    d.notify(DataEvent::RecordChange, this);
}

} // namespace db
