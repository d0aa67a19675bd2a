#pragma once

#include "Expression.h"
#include "Layout.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace report {

// The running totals (SUM, COUNT, MIN, MAX, AVG) a layout's expressions ask for, one per
// aggregate in its text objects and variables. A total counts the rows of one master data band:
// the one its expression names, else the data band of its own page (of the first page for a
// variable). Totals in page headers and footers start again on every page, the others whenever
// their band's rows start.
class RunningTotals {
public:
    // The layout must outlive the totals: they are keyed by its expression nodes.
    explicit RunningTotals(const Layout& layout);
    ~RunningTotals();

    // Works out a total's argument for the current row, naming `object` in its errors.
    using Evaluate = std::function<double(const Expression& argument, const std::string& object)>;

    // A null band with `pageScope` resets every page total.
    void reset(const Band* dataBand, bool pageScope);
    void countRow(const Band& dataBand, bool pageScope, const Evaluate& evaluate);
    // What an aggregate node reads now; 0 for one the layout does not hold. Throws ReportError
    // when the node names a band the layout does not have.
    Value valueOf(const Expression& node) const;

private:
    struct Total;
    void registerIn(const Expression& root, const Band* dataBand, bool pageScope, const std::string& object);

    const Layout& layout_;
    std::unordered_map<const Expression*, std::unique_ptr<Total>> totals_;
};

} // namespace report
