#include "FloatField.h"

namespace db {

FloatField::FloatField(Query& query, std::string componentName, std::string fieldName)
    : Field(query, std::move(componentName), std::move(fieldName), FieldKind::Float, 0)
{
}

} // namespace db
