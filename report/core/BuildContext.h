#pragma once

#include "Expression.h"
#include "Layout.h"

#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>

namespace report {

class DataNames;
class ReportDataSet;
class RunningTotals;

// What a build's expressions read: the fields of the band's data set at its current row, fields
// named with their data set, the layout's variables, the running totals, the page and line
// numbers, and the build's date and time. The engine sets the band's data set, the line and the
// object being worked out as it goes.
class BuildContext : public EvalContext {
public:
    // Counts a step of the build's budget, naming the object that takes it.
    using Spend = std::function<void(const std::string& object)>;

    // Everything passed must outlive the context; `pageNumber` is read as it changes.
    BuildContext(const Layout& layout, DataNames& names, const RunningTotals& totals, const int& pageNumber,
                 Spend spend, std::time_t now);

    ReportDataSet* source = nullptr;     // the data set of the band being evaluated
    int line = 0;
    const std::string* object = nullptr; // the object being worked out

    // The row, page or totals moved: variables are worked out again.
    void forgetVariables()
    {
        if (!variables_.empty())
            variables_.clear();
    }

    Value name(const Expression& node) override;
    Value aggregate(const Expression& node) override;
    int pageNumber() const override { return pageNumber_; }
    int lineNumber() const override { return line; }
    Value date() const override;
    Value time() const override;

private:
    Value variable(const Variable& variable);
    Value qualifiedName(const Expression& node);

    const Layout& layout_;
    DataNames& names_;
    const RunningTotals& totals_;
    const int& pageNumber_;
    Spend spend_;
    std::time_t now_;
    int variableDepth_ = 0;
    // Each variable is worked out once while the row, page and totals stand still, so
    // variables built on variables cost their number, not the product of their uses.
    std::unordered_map<const Variable*, Value> variables_;
    std::unordered_map<const Expression*, ReportDataSet*> qualified_; // a qualifier resolved once per build
};

} // namespace report
