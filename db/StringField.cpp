/*
 * A text field whose fit counts the value's bytes in the ANSI code page, not its UTF-8 length.
 */
#include "StringField.h"

#include "AnsiText.h"

namespace db {

StringField::StringField(Query& query, std::string componentName, std::string fieldName, int size)
    : Field(query, std::move(componentName), std::move(fieldName), FieldKind::String, size)
{
}

bool StringField::fits(std::string_view utf8) const
{
    return AnsiText::byteLength(utf8) <= size();
}

} // namespace db
