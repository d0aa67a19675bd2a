/*
 * Lets a float field filter typed characters. It accepts signs, digits and the exponent letter,
 * plus the first code point of the current decimal separator, which a local helper decodes from
 * UTF-8.
 */
#include "FloatField.h"

#include "FormatSettings.h"

namespace db {

namespace {

// The first character of a UTF-8 text; 0 when it is empty.
char32_t firstCharacter(std::string_view utf8)
{
    if (utf8.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    // The lead byte alone fixes the sequence length and how many of its bits count. For example,
    // 0xC3 is below 0xE0, so the sequence is two bytes and the mask 0x7F >> 2 keeps its low 5
    // bits.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    // Stops at the text's end, so a cut-off sequence yields only the bits read so far.
    for (std::size_t i = 1; i < length && i < utf8.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return c;
}

} // namespace

FloatField::FloatField(Query& query, std::string componentName, std::string fieldName)
    : Field(query, std::move(componentName), std::move(fieldName), FieldKind::Float, 0)
{
}

bool FloatField::acceptsCharacter(char32_t c) const
{
    if (c == U'+' || c == U'-' || (c >= U'0' && c <= U'9') || c == U'E' || c == U'e')
        return true;
    const std::string& separator = FormatSettings::current().decimalSeparator;
    // Only the separator's first character is compared, so a separator of several characters is
    // accepted by its first one.
    return !separator.empty() && c == firstCharacter(separator);
}

} // namespace db
