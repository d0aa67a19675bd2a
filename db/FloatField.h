#pragma once

#include "Field.h"

namespace db {

class FloatField : public Field {
public:
    FloatField(Query& query, std::string componentName, std::string fieldName);
};

} // namespace db
