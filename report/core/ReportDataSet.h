#pragma once

#include "Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace report {

// The rows a band runs over, as the band engine sees them. The adaptor over a query is one;
// tests use one held in memory.
class ReportDataSet {
public:
    virtual void openIfClosed() = 0; // throws on failure
    virtual void first() = 0;
    virtual void next() = 0;         // on the last row: eof, the last row stays current
    virtual bool eof() const = 0;
    // The field's value in the current row; none when the data set offers no such field now.
    // NULL reads as empty text for a text field, 0 for a number or date field.
    virtual std::optional<Value> value(std::string_view field) const = 0;
    virtual std::string name() const = 0; // for messages: "ADOQuery1"
    virtual ~ReportDataSet() = default;
};

// How the engine finds data sets by the names a layout uses.
class DataNames {
public:
    virtual ReportDataSet* bandSource(std::string_view name) = 0; // a band's source; none: nullptr
    virtual ReportDataSet* fieldSource(std::string_view name) = 0; // a qualifier of a field name
    virtual ~DataNames() = default;
};

} // namespace report
