#pragma once

#include "report/core/ComponentLookup.h"

namespace window {

class FormLoader;

// The window's components as the report finds them: by name, without regard to letter case.
// A component freed is no longer found.
class FormComponents : public report::ComponentLookup {
public:
    explicit FormComponents(const FormLoader& loader) : loader_(loader) {}

    db::Query* query(std::string_view name) const override;
    report::TfrDBDataSet* dataSet(std::string_view name) const override;

private:
    const FormLoader& loader_;
};

} // namespace window
