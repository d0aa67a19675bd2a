#include "StringField.h"

namespace db {

StringField::StringField(Query& query, std::string componentName, std::string fieldName, int size)
    : Field(query, std::move(componentName), std::move(fieldName), FieldKind::String, size)
{
}

} // namespace db
