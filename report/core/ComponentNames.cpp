/*
 * Turns a layout's data set names into ReportDataSet wrappers around the owner window's
 * components. A name loses an optional "Form1." prefix, is swapped once for its alias target, and
 * is then looked up through ComponentLookup. Wrappers are created on first use and kept in
 * wrappers_, so every lookup of the same query with the same open flag returns the same pointer
 * for the lifetime of this object.
 */
#include "ComponentNames.h"

#include "ComponentLookup.h"
#include "Layout.h"
#include "QueryDataSet.h"
#include "TfrDBDataSet.h"

#include "base/AsciiCase.h"

namespace report {

ComponentNames::ComponentNames(const ComponentLookup* components, const Dictionary& dictionary)
    : components_(components), dictionary_(dictionary)
{
}

ComponentNames::~ComponentNames() = default;

std::string ComponentNames::componentName(std::string_view name) const
{
    auto stripOwner = [](std::string_view n) {
        constexpr std::string_view owner = "Form1.";
        // Only a name longer than the prefix is stripped, so "Form1." on its own stays as it is.
        if (n.size() > owner.size() && base::equalNoCase(n.substr(0, owner.size()), owner))
            n.remove_prefix(owner.size());
        return n;
    };
    name = stripOwner(name);
    for (const Alias& alias : dictionary_.aliases)
        if (base::equalNoCase(alias.name, name))
            return std::string(stripOwner(alias.dataSet)); // aliases do not chain
    return std::string(name);
}

ReportDataSet* ComponentNames::wrap(db::Query* query, bool openWhenClosed)
{
    if (!query)
        return nullptr;
    // The same query asked for with a different open flag gets a second wrapper of its own.
    auto& slot = wrappers_[{query, openWhenClosed}];
    if (!slot)
        slot = std::make_unique<QueryDataSet>(*query, openWhenClosed);
    return slot.get();
}

ReportDataSet* ComponentNames::bandSource(std::string_view name)
{
    // Without a component lookup, every name stays unresolved.
    if (!components_)
        return nullptr;
    TfrDBDataSet* adaptor = components_->dataSet(componentName(name));
    // A band's source has to be a TfrDBDataSet; the wrapper opens the query only when the
    // adaptor's OpenDataSource is set.
    return adaptor ? wrap(adaptor->DataSet, adaptor->OpenDataSource) : nullptr;
}

ReportDataSet* ComponentNames::fieldSource(std::string_view name)
{
    if (!components_)
        return nullptr;
    const std::string component = componentName(name);
    // A query found by the name is wrapped with opening allowed; only when none is found is an
    // adaptor tried.
    if (db::Query* query = components_->query(component))
        return wrap(query, true);
    TfrDBDataSet* adaptor = components_->dataSet(component);
    return adaptor ? wrap(adaptor->DataSet, adaptor->OpenDataSource) : nullptr;
}

} // namespace report
