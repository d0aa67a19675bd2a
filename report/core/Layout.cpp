#include "Layout.h"

namespace report {

const LayoutPage* Layout::pageNamed(const std::string& name) const
{
    for (const LayoutPage& page : pages)
        if (page.name == name)
            return &page;
    return nullptr;
}

} // namespace report
