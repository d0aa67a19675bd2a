/*
 * Builds the query's date fields: kind Date with size 0.
 */
#include "DateField.h"

namespace db {

DateField::DateField(Query& query, std::string componentName, std::string fieldName)
    : Field(query, std::move(componentName), std::move(fieldName), FieldKind::Date, 0)
{
}

} // namespace db
