#pragma once

#include "Field.h"

namespace db {

class StringField : public Field {
public:
    StringField(Query& query, std::string componentName, std::string fieldName, int size = 20);
};

} // namespace db
