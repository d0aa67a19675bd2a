#include "FormComponents.h"

#include "dbase/AsciiCase.h"

namespace {

template <class T>
T* named(const std::map<std::string, T*>& components, std::string_view name)
{
    for (const auto& [key, component] : components)
        if (dbase::equalNoCase(key, name))
            return component;
    return nullptr;
}

} // namespace

db::Query* FormComponents::query(std::string_view name) const
{
    return named(queries_, name);
}

report::TfrDBDataSet* FormComponents::dataSet(std::string_view name) const
{
    return named(dataSets_, name);
}
