/*
 * Works out the values that expressions ask for by name during a build. A single name is looked up
 * first among the layout's variables, ignoring letter case, then among the fields of the current
 * band's data set; a dotted name goes through DataNames to a data set of its own. A variable's
 * value is kept until forgetVariables() clears it, and nesting is capped so that a variable that
 * reaches itself ends in an error. DATE and TIME come from the one `now` given at construction, so
 * every page shows the same moment.
 */
#include "BuildContext.h"

#include "ReportDataSet.h"
#include "ReportError.h"
#include "RunningTotals.h"

#include "base/AsciiCase.h"

#include <cstdio>

namespace report {

namespace {
// Each variable evaluated inside another adds one level; reaching 32 open levels is reported as a
// variable that refers to itself.
constexpr int kMaxVariableDepth = 32;
}

BuildContext::BuildContext(const Layout& layout, DataNames& names, const RunningTotals& totals,
                           const int& pageNumber, Spend spend, std::time_t now)
    : layout_(layout), names_(names), totals_(totals), pageNumber_(pageNumber), spend_(std::move(spend)), now_(now)
{
}

Value BuildContext::name(const Expression& node)
{
    const std::vector<std::string>& n = node.names;
    // Two or three parts, such as "Set.Field", take the qualified path; a bare name stays here.
    if (n.size() != 1)
        return qualifiedName(node);
    // Variables are checked before fields, so a variable hides a field of the same name.
    for (const Variable& variable : layout_.dictionary.variables)
        if (base::equalNoCase(variable.name, n[0]))
            return this->variable(variable);
    if (!source)
        throw ReportError("Unknown name '" + n[0] + "'");
    if (auto v = source->value(n[0]))
        return std::move(*v);
    throw ReportError(source->name() + ": Field '" + n[0] + "' not found");
}

Value BuildContext::variable(const Variable& variable)
{
    if (!variable.expression)
        throw ReportError(variable.parseError);
    // A cached value skips the depth check and the budget, so repeated uses on one row cost
    // nothing.
    if (const auto known = variables_.find(&variable); known != variables_.end())
        return known->second;
    if (variableDepth_ >= kMaxVariableDepth)
        throw ReportError("Variable '" + variable.name + "' refers to itself");
    // The step is charged to the object being worked out when there is one, else to the variable's
    // own name.
    spend_(object ? *object : variable.name);
    ++variableDepth_;
    // Restores the depth on every exit, including when the expression throws, so one failing
    // variable does not shorten the limit for later ones.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{variableDepth_};
    Value value = variable.expression->evaluate(*this);
    // Cached only after a successful evaluation; a throw leaves no entry, so the next use
    // evaluates again.
    variables_.emplace(&variable, value);
    return value;
}

// "Set.Field", or "Form1.Set.Field".
Value BuildContext::qualifiedName(const Expression& node)
{
    const std::vector<std::string>& n = node.names;
    // "Form1.Set.Field" gives i = 1 and reads Set and Field; "Set.Field" gives i = 0;
    // "Form1.Field" has two parts, so i = 0 and "Form1" is taken as the data set.
    const std::size_t i = n.size() == 3 && base::equalNoCase(n[0], "Form1") ? 1 : 0;
    if (n.size() - i != 2) {
        std::string joined;
        for (const std::string& part : n)
            joined += (joined.empty() ? "" : ".") + part;
        throw ReportError("Unknown name '" + joined + "'");
    }
    // Resolved once per expression node; a null result is cached too, so later evaluations throw
    // without asking names_ again.
    auto [it, fresh] = qualified_.try_emplace(&node, nullptr);
    if (fresh)
        it->second = names_.fieldSource(n[i]);
    ReportDataSet* data = it->second;
    if (!data)
        throw ReportError("Unknown data set '" + n[i] + "'");
    if (auto v = data->value(n[i + 1]))
        return std::move(*v);
    throw ReportError(data->name() + ": Field '" + n[i + 1] + "' not found");
}

Value BuildContext::aggregate(const Expression& node)
{
    return totals_.valueOf(node);
}

Value BuildContext::date() const
{
    std::tm tm{};
    // Converted in the local time zone; tm_year counts from 1900 and tm_mon from 0, hence the
    // corrections below.
    localtime_r(&now_, &tm);
    return Value::ofDate(db::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
}

Value BuildContext::time() const
{
    std::tm tm{};
    localtime_r(&now_, &tm);
    char buf[16];
    // The hour is not padded, so nine past five seconds after 9 shows as "9:09:05".
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return Value::ofText(buf);
}

} // namespace report
