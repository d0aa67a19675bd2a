/*
 * Adapts a db::Query to the report's data set interface. Navigation and eof do nothing on an
 * inactive query, which counts as at its end. value() turns a named field into a report Value by
 * the field's kind. The query is opened on demand only when the constructor flag asks for it.
 */
#include "QueryDataSet.h"

#include "ValueText.h"

#include "db/Field.h"
#include "db/FieldText.h"
#include "db/FormatSettings.h"
#include "db/Query.h"

namespace report {

QueryDataSet::QueryDataSet(db::Query& query, bool openWhenClosed) : query_(query), open_(openWhenClosed) {}

void QueryDataSet::openIfClosed()
{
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

// An unknown field name, or a field kind not listed here, yields no value at all.
std::optional<Value> QueryDataSet::value(std::string_view name) const
{
    db::Field* field = query_.findField(name);
    if (!field)
        return std::nullopt;
    switch (field->kind()) {
    case db::FieldKind::String: return Value::ofText(field->asText());
    case db::FieldKind::Float: {
        // A null number or date reads as the number 0, not as empty text.
        if (field->isNull())
            return Value::ofNumber(0);
        double n = 0;
        ValueText::parseNumber(field->asText(), n);
        return Value::ofNumber(n);
    }
    case db::FieldKind::Date: {
        if (field->isNull())
            return Value::ofNumber(0);
        const std::string text = field->asText();
        db::Date date;
        // A date text that does not parse in the current format settings is passed on as plain
        // text instead of failing the build.
        if (!db::FieldText::parseDate(text, db::FormatSettings::current(), nullptr, db::FieldText::thisYear(), date))
            return Value::ofText(text);
        return Value::ofDate(date);
    }
    }
    return std::nullopt;
}

std::string QueryDataSet::name() const
{
    return query_.name();
}

} // namespace report
