/*
 * Answers the report's name lookups through the loader's case-insensitive search, typed as a query
 * or as a report data set.
 */
#include "FormComponents.h"

#include "FormLoader.h"

namespace window {

db::Query* FormComponents::query(std::string_view name) const
{
    return loader_.findNoCase<db::Query>(name);
}

report::TfrDBDataSet* FormComponents::dataSet(std::string_view name) const
{
    return loader_.findNoCase<report::TfrDBDataSet>(name);
}

} // namespace window
