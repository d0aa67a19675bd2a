#pragma once

#include "Field.h"

namespace db {

class StringField : public Field {
public:
    StringField(Query& query, std::string componentName, std::string fieldName, int size = 20);

    // At most the field's size in bytes of the ANSI code page.
    bool fits(std::string_view utf8) const override;
};

} // namespace db
