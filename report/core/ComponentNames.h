#pragma once

#include "ReportDataSet.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace db { class Query; }

namespace report {

class ComponentLookup;
struct Dictionary;

// The names a layout uses, resolved among the owner window's components: letter case ignored,
// an optional "Form1." prefix, the layout's aliases. A band's source has to be an adaptor; a
// field's qualifier may be an adaptor or a query.
class ComponentNames : public DataNames {
public:
    ComponentNames(const ComponentLookup* components, const Dictionary& dictionary);
    ~ComponentNames() override;

    ReportDataSet* bandSource(std::string_view name) override;
    ReportDataSet* fieldSource(std::string_view name) override;

    // "Form1.frDBDataSet2" -> "frDBDataSet2"; an alias -> the name it stands for.
    std::string componentName(std::string_view name) const;

private:
    ReportDataSet* wrap(db::Query* query, bool openWhenClosed);

    const ComponentLookup* components_;
    const Dictionary& dictionary_;
    // one per query and per whether a band may open it
    std::map<std::pair<db::Query*, bool>, std::unique_ptr<ReportDataSet>> wrappers_;
};

} // namespace report
