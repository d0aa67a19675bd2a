/*
 * Adapts a db::Query to the report's data-set interface; an inactive query reads as empty: first
 * and next do nothing and eof holds.
 */
#include "QueryDataSet.h"

#include "db/Field.h"
#include "db/Query.h"

namespace report {

QueryDataSet::QueryDataSet(db::Query& query, bool openWhenClosed) : query_(query), open_(openWhenClosed) {}

void QueryDataSet::openIfClosed()
{
    // Opens only when the constructor's flag allows it.
    if (open_ && !query_.active())
        query_.open();
}

void QueryDataSet::first()
{
    if (query_.active())
        query_.first();
}

void QueryDataSet::next()
{
    if (query_.active())
        query_.next();
}

bool QueryDataSet::eof() const
{
    return !query_.active() || query_.eof();
}

std::optional<Value> QueryDataSet::value(std::string_view name) const
{
    db::Field* field = query_.findField(name);
    if (!field)
        return std::nullopt;
    // Text fields come as text; other fields are sorted by their held variant into dates and
    // numbers, and anything else reads as 0.
    if (field->kind() == db::FieldKind::String)
        return Value::ofText(field->asText());
    // Numbers and dates pass as they are held: their text would follow the regional settings.
    const db::Value v = field->value();
    if (const auto* date = std::get_if<db::Date>(&v))
        return Value::ofDate(*date);
    if (const auto* n = std::get_if<double>(&v))
        return Value::ofNumber(*n);
    return Value::ofNumber(0);
}

std::string QueryDataSet::name() const
{
    return query_.name();
}

} // namespace report
