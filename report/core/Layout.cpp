/*
 * Linear lookups that return the first band of a kind, or the first page of a name, and null when
 * nothing matches.
 */
#include "Layout.h"

namespace report {

const Band* LayoutPage::bandOf(BandKind kind) const
{
    for (const Band& band : bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

const LayoutPage* Layout::pageNamed(const std::string& name) const
{
    for (const LayoutPage& page : pages)
        if (page.name == name)
            return &page;
    return nullptr;
}

} // namespace report
