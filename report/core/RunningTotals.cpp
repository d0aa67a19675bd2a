/*
 * Keeps one running aggregate per SUM, COUNT, MIN, MAX or AVG node found in a layout's text
 * objects and variables, keyed by the node's address. The constructor binds each to a master data
 * band; the band engine then calls reset when a band's rows or a page start, countRow for each
 * row, and valueOf when an expression reads the aggregate.
 */
#include "RunningTotals.h"

#include "ReportError.h"

#include "base/AsciiCase.h"

namespace report {

struct RunningTotals::Total {
    ExprOp op = ExprOp::Sum;
    const Expression* argument = nullptr;
    const Band* dataBand = nullptr;
    bool pageScope = false;
    std::string objectName;
    std::string missingBand; // a band name that names no band
    double sum = 0, min = 0, max = 0;
    long long count = 0;

    void reset()
    {
        sum = min = max = 0;
        count = 0;
    }
    // The first value seeds both min and max, so a band whose rows are all negative does not
    // report a max of 0.
    void add(double v)
    {
        if (count == 0 || v < min)
            min = v;
        if (count == 0 || v > max)
            max = v;
        sum += v;
        ++count;
    }
    Value value() const
    {
        switch (op) {
        case ExprOp::Sum: return Value::ofNumber(sum);
        case ExprOp::Count: return Value::ofNumber(static_cast<double>(count));
        case ExprOp::Min: return Value::ofNumber(min);
        case ExprOp::Max: return Value::ofNumber(max);
        // Any other op is the average, which is 0 when no row was counted.
        default: return Value::ofNumber(count ? sum / static_cast<double>(count) : 0);
        }
    }
};

RunningTotals::RunningTotals(const Layout& layout) : layout_(layout)
{
    // The first page that is not a sub-report and has a master data band supplies the band that
    // variables count over.
    const Band* firstDataBand = nullptr;
    for (const LayoutPage& page : layout_.pages)
        if (!page.subReport && !firstDataBand)
            firstDataBand = page.bandOf(BandKind::MasterData);
    for (const LayoutPage& page : layout_.pages) {
        const Band* dataBand = page.bandOf(BandKind::MasterData);
        for (const Band& band : page.bands) {
            // Aggregates in page headers and footers are page totals.
            const bool pageScope = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
            for (const LayoutObject& object : band.objects)
                for (const TextPart& part : object.parts)
                    if (part.expression)
                        registerIn(*part.expression, dataBand, pageScope, object.name);
        }
    }
    for (const Variable& variable : layout_.dictionary.variables)
        if (variable.expression)
            registerIn(*variable.expression, firstDataBand, false, variable.name);
}

RunningTotals::~RunningTotals() = default;

void RunningTotals::registerIn(const Expression& root, const Band* dataBand, bool pageScope,
                               const std::string& object)
{
    auto bandNamed = [&](const std::string& name) -> const Band* {
        for (const LayoutPage& page : layout_.pages)
            for (const Band& band : page.bands)
                if (band.kind == BandKind::MasterData && base::equalNoCase(band.name, name))
                    return &band;
        return nullptr;
    };
    root.visit([&](const Expression& node) {
        if (!node.isAggregate())
            return;
        auto total = std::make_unique<Total>();
        total->op = node.op;
        total->argument = node.args.empty() ? nullptr : node.args[0].get();
        total->pageScope = pageScope;
        total->objectName = object;
        total->dataBand = dataBand;
        // A band name in the aggregate overrides the page's band, matched without case among the
        // master data bands of all pages; an unknown name is kept and raised only when the value
        // is read.
        if (!node.names.empty()) {
            total->dataBand = bandNamed(node.names[0]);
            if (!total->dataBand)
                total->missingBand = node.names[0];
        }
        totals_.emplace(&node, std::move(total));
    });
}

void RunningTotals::reset(const Band* dataBand, bool pageScope)
{
    for (auto& [node, total] : totals_)
        if (total->pageScope == pageScope && (pageScope || total->dataBand == dataBand))
            total->reset();
}

void RunningTotals::countRow(const Band& dataBand, bool pageScope, const Evaluate& evaluate)
{
    for (auto& [node, total] : totals_) {
        if (total->dataBand != &dataBand || total->pageScope != pageScope)
            continue;
        // An aggregate without an argument adds 0 per row, which still advances the count.
        total->add(total->argument ? evaluate(*total->argument, total->objectName) : 0);
    }
}

Value RunningTotals::valueOf(const Expression& node) const
{
    const auto it = totals_.find(&node);
    // A node not registered here reads as 0.
    if (it == totals_.end())
        return Value::ofNumber(0);
    if (!it->second->missingBand.empty())
        throw ReportError("Unknown band '" + it->second->missingBand + "'");
    return it->second->value();
}

} // namespace report
