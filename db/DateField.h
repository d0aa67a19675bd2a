/*
 * A Field of kind Date, adding nothing beyond its constructor.
 */
#pragma once

#include "Field.h"

namespace db {

class DateField : public Field {
public:
    DateField(Query& query, std::string componentName, std::string fieldName);
};

} // namespace db
