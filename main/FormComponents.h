#pragma once

#include "report/ComponentLookup.h"

#include <map>
#include <string>

namespace report { class TfrDBDataSet; }

// The window's components as the report finds them: by name, without regard to letter case.
// It reads the window's own tables of components, so a component freed is no longer found.
class FormComponents : public report::ComponentLookup {
public:
    FormComponents(const std::map<std::string, db::Query*>& queries,
                   const std::map<std::string, report::TfrDBDataSet*>& dataSets)
        : queries_(queries), dataSets_(dataSets)
    {
    }

    db::Query* query(std::string_view name) const override;
    report::TfrDBDataSet* dataSet(std::string_view name) const override;

private:
    const std::map<std::string, db::Query*>& queries_;
    const std::map<std::string, report::TfrDBDataSet*>& dataSets_;
};
