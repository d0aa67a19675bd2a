#pragma once

#include <string_view>

namespace db { class Query; }

namespace report {

class TfrDBDataSet;

// How the report finds components among its owner window's components. The names come without
// the owner's "Form1." prefix (the report strips it); letter case is to be ignored.
class ComponentLookup {
public:
    virtual db::Query* query(std::string_view name) const = 0;
    virtual TfrDBDataSet* dataSet(std::string_view name) const = 0;

protected:
    ~ComponentLookup() = default;
};

} // namespace report
