#pragma once

#include "Field.h"

namespace db {

class FloatField : public Field {
public:
    FloatField(Query& query, std::string componentName, std::string fieldName);

    // A sign, a digit, an exponent's E or the locale's decimal separator.
    bool acceptsCharacter(char32_t character) const override;
};

} // namespace db
