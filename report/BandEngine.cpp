/*
 * Lays out a report's bands into prepared pages, one output page per call of buildNextPage. The
 * state machine in step walks each non-sub-report layout page through its title, header, rows,
 * footer and summary; sub-report pages run only through sub-report objects, by runBandSet at the
 * object's place. Each band is first evaluated into a Placed holding band-relative commands, then
 * placed at the running y_. A page break finishes the page with its footer and opens one with the
 * page header and the repeated master header. Aggregates are registered once per expression node
 * and counted row by row.
 */
#include "BandEngine.h"

#include "ReportDataSet.h"
#include "ReportError.h"
#include "ReportLimits.h"
#include "TextMeasure.h"
#include "ValueText.h"

#include "dbase/AsciiCase.h"

#include <algorithm>
#include <cstdio>

namespace report {

namespace {

using limits::kMaxSubReportDepth;
// A chain of variables naming variables deeper than this is reported as one that refers to itself.
constexpr int kMaxVariableDepth = 32;

} // namespace

// One band after evaluation, before it has a page: its height, possibly grown by stretched text,
// and its sub-report objects, which produce no commands.
struct BandEngine::Placed {
    double height = 0;
    std::vector<DrawCommand> commands;            // x absolute, y from the band's top
    std::vector<const LayoutObject*> subReports;
    double left = 0;
};

// One aggregate call in the layout, keyed by its expression node; it totals the rows of dataBand,
// or the rows of the current page when pageScope is set.
struct BandEngine::Aggregate {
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
    // The first value sets min and max whatever their reset zeros: adding 3 then 5 gives sum 8,
    // count 2, min 3, max 5 and an average of 4.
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
        // Every other operator yields the average; with no rows it is 0 rather than a division by
        // zero.
        default: return Value::ofNumber(count ? sum / static_cast<double>(count) : 0);
        }
    }
};

// Evaluates the layout's expressions against the engine's state; one instance lives as long as the
// engine, so its cache and the moment it reports hold for the whole build.
struct BandEngine::Context : EvalContext {
    BandEngine& engine;
    ReportDataSet* source = nullptr; // the data set of the band being evaluated
    int line = 0;
    int variableDepth = 0;
    std::time_t now;
    std::unordered_map<const Expression*, ReportDataSet*> qualified; // a qualifier resolved once per build

    Context(BandEngine& e, std::time_t t) : engine(e), now(t) {}

    Value name(const Expression& node) override
    {
        const std::vector<std::string>& n = node.names;
        // A bare name is first a dictionary variable, matched without regard to case, then a field
        // of the band's current data set.
        if (n.size() == 1) {
            for (const Variable& variable : engine.layout_.dictionary.variables)
                if (dbase::equalNoCase(variable.name, n[0])) {
                    if (!variable.expression)
                        throw ReportError(variable.parseError);
                    if (variableDepth >= kMaxVariableDepth)
                        throw ReportError("Variable '" + variable.name + "' refers to itself");
                    // The Leave guard lowers the depth again even when the variable's evaluation
                    // throws.
                    ++variableDepth;
                    struct Leave {
                        int& d;
                        ~Leave() { --d; }
                    } leave{variableDepth};
                    return variable.expression->evaluate(*this);
                }
            if (!source)
                throw ReportError("Unknown name '" + n[0] + "'");
            if (auto v = source->value(n[0]))
                return std::move(*v);
            throw ReportError(source->name() + ": Field '" + n[0] + "' not found");
        }
        // A three-part name starting with Form1 skips that part: Form1.frDBDataSet1.AMT and
        // frDBDataSet1.AMT both look up data set frDBDataSet1, field AMT. Any other count of parts
        // is an unknown name.
        const std::size_t i = n.size() == 3 && dbase::equalNoCase(n[0], "Form1") ? 1 : 0;
        if (n.size() - i != 2) {
            std::string joined;
            for (const std::string& part : n)
                joined += (joined.empty() ? "" : ".") + part;
            throw ReportError("Unknown name '" + joined + "'");
        }
        // The data set is looked up once per expression node and kept, a failed lookup included,
        // so later rows reuse the result.
        auto [it, fresh] = qualified.try_emplace(&node, nullptr);
        if (fresh)
            it->second = engine.names_.fieldSource(n[i]);
        ReportDataSet* data = it->second;
        if (!data)
            throw ReportError("Unknown data set '" + n[i] + "'");
        if (auto v = data->value(n[i + 1]))
            return std::move(*v);
        throw ReportError(data->name() + ": Field '" + n[i + 1] + "' not found");
    }

    Value aggregate(const Expression& node) override
    {
        const auto it = engine.aggregates_.find(&node);
        // A node not registered at construction counts nothing and yields 0.
        if (it == engine.aggregates_.end())
            return Value::ofNumber(0);
        if (!it->second->missingBand.empty())
            throw ReportError("Unknown band '" + it->second->missingBand + "'");
        return it->second->value();
    }

    int pageNumber() const override { return engine.pageNumber_; }
    int lineNumber() const override { return line; }

    // Date and time come from the moment given at construction, so every page of one build shows
    // the same ones.
    Value date() const override
    {
        std::tm tm{};
        localtime_r(&now, &tm);
        return Value::ofDate(db::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
    }

    Value time() const override
    {
        std::tm tm{};
        localtime_r(&now, &tm);
        char buf[16];
        // Hours unpadded, minutes and seconds two digits, e.g. 9:05:07.
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        return Value::ofText(buf);
    }
};

BandEngine::BandEngine(const Layout& layout, DataNames& names, const TextMeasure& measure, PreparedReport& out,
                       std::time_t now)
    : layout_(layout), names_(names), measure_(measure), out_(out), context_(std::make_unique<Context>(*this, now))
{
    // Aggregates are registered before any page is built, since countRow and aggregate only see
    // registered nodes.
    registerAggregates();
}

BandEngine::~BandEngine() = default;

const Band* BandEngine::bandOf(const LayoutPage& page, BandKind kind) const
{
    for (const Band& band : page.bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

void BandEngine::registerAggregates()
{
    // A band argument names a master data band on any page, sub-report pages included, without
    // regard to case.
    auto bandNamed = [&](const std::string& name) -> const Band* {
        for (const LayoutPage& page : layout_.pages)
            for (const Band& band : page.bands)
                if (band.kind == BandKind::MasterData && dbase::equalNoCase(band.name, name))
                    return &band;
        return nullptr;
    };
    auto add = [&](const Expression& root, const Band* defaultBand, bool pageScope, const std::string& objectName) {
        root.visit([&](const Expression& node) {
            if (!node.isAggregate())
                return;
            auto a = std::make_unique<Aggregate>();
            a->op = node.op;
            a->argument = node.args.empty() ? nullptr : node.args[0].get();
            a->pageScope = pageScope;
            a->objectName = objectName;
            // By default an aggregate runs over the master data band of the page its object lies
            // on. A named band overrides it, and an unknown name is kept to be reported only when
            // the aggregate is evaluated.
            a->dataBand = defaultBand;
            if (!node.names.empty()) {
                a->dataBand = bandNamed(node.names[0]);
                if (!a->dataBand)
                    a->missingBand = node.names[0];
            }
            aggregates_.emplace(&node, std::move(a));
        });
    };
    // Dictionary variables belong to no page; their aggregates default to the master data band of
    // the first page that is not a sub-report.
    const Band* firstDataBand = nullptr;
    for (const LayoutPage& page : layout_.pages)
        if (!page.subReport && !firstDataBand)
            firstDataBand = bandOf(page, BandKind::MasterData);
    for (const LayoutPage& page : layout_.pages) {
        const Band* dataBand = bandOf(page, BandKind::MasterData);
        for (const Band& band : page.bands) {
            // Aggregates in page headers and footers total the rows of the current page; all
            // others total the rows since their data band started.
            const bool pageScope = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
            for (const LayoutObject& object : band.objects)
                for (const TextPart& part : object.parts)
                    if (part.expression)
                        add(*part.expression, dataBand, pageScope, object.name);
        }
    }
    for (const Variable& variable : layout_.dictionary.variables)
        if (variable.expression)
            add(*variable.expression, firstDataBand, false, variable.name);
}

void BandEngine::resetAggregates(const Band* dataBand, bool pageScope)
{
    // Page-scope resets ignore the band and clear every page total; data-scope resets clear only
    // the totals of that band.
    for (auto& [node, a] : aggregates_)
        if (a->pageScope == pageScope && (pageScope || a->dataBand == dataBand))
            a->reset();
}

void BandEngine::countRow(const Band& dataBand, bool pageScope)
{
    for (auto& [node, a] : aggregates_) {
        if (a->dataBand != &dataBand || a->pageScope != pageScope)
            continue;
        // An aggregate without an argument adds 0, so only its count moves.
        if (!a->argument) {
            a->add(0);
            continue;
        }
        try {
            a->add(Expression::numberOf(a->argument->evaluate(*context_)));
        } catch (const BuildError&) {
            throw;
        } catch (const std::exception& e) {
            throw BuildError(a->objectName, e.what());
        }
    }
}

int BandEngine::styleOf(const LayoutObject& object)
{
    // Each layout object's style is added to the output once; later bands reuse the index it got.
    auto [it, fresh] = styles_.try_emplace(&object, 0);
    if (fresh)
        it->second = out_.addStyle(object.style);
    return it->second;
}

int BandEngine::pictureOf(const LayoutObject& object)
{
    // Pictures are likewise added to the output once per object.
    auto [it, fresh] = pictures_.try_emplace(&object, 0);
    if (fresh)
        it->second = out_.addPicture(object.image);
    return it->second;
}

ReportDataSet* BandEngine::sourceOf(const Band& band)
{
    // A band without a data set name runs without a source; a name that resolves to nothing fails
    // the build at that band.
    if (band.dataSet.empty())
        return nullptr;
    ReportDataSet* source = names_.bandSource(band.dataSet);
    if (!source)
        throw BuildError(band.name, "Unknown data set '" + band.dataSet + "'");
    return source;
}

BandEngine::Placed BandEngine::evaluate(const Band& band, ReportDataSet* source)
{
    Placed placed;
    placed.height = band.heightMm;
    placed.left = left_;
    // Expressions in this band read fields from this source until another band is evaluated.
    context_->source = source;
    placed.commands.reserve(band.objects.size());
    for (const LayoutObject& object : band.objects) {
        try {
            DrawCommand command;
            command.rect = object.rect;
            // x is made absolute with the current sub-report offset; y stays relative to the
            // band's top until place.
            command.rect.x += left_;
            switch (object.kind) {
            case ObjectKind::Text: {
                if (!object.parseError.empty())
                    throw ReportError(object.parseError);
                command.kind = CommandKind::Text;
                command.style = styleOf(object);
                for (const TextPart& part : object.parts) {
                    if (part.expression)
                        command.text += ValueText::format(part.expression->evaluate(*context_), object.displayFormat);
                    else
                        command.text += part.literal;
                }
                // Stretched word-wrapped text grows to fit its lines, measured inside the text gap
                // on both sides, and grows the band with it: a 10 mm band with text at y 4, 5 mm
                // high, wrapping to 3 lines of 4 mm needs 12 mm, so the band becomes max(10, 4 +
                // 12) = 16 mm.
                if (object.stretch && object.style.wordWrap) {
                    const int lines = measure_.lineCount(object.style, command.text, object.rect.width - 2 * kTextGapMm);
                    const double needed = lines * measure_.lineHeightMm(object.style);
                    if (needed > command.rect.height) {
                        command.rect.height = needed;
                        placed.height = std::max(placed.height, object.rect.y + needed);
                    }
                }
                break;
            }
            case ObjectKind::Line:
                command.kind = CommandKind::Line;
                command.style = styleOf(object);
                break;
            case ObjectKind::Picture:
                command.kind = CommandKind::Picture;
                command.picture = pictureOf(object);
                break;
            // Sub-report objects draw nothing themselves; putBand runs them once the band is
            // placed.
            case ObjectKind::SubReport:
                placed.subReports.push_back(&object);
                continue;
            }
            placed.commands.push_back(std::move(command));
        } catch (const BuildError&) {
            throw;
        } catch (const std::exception& e) {
            throw BuildError(object.name, e.what());
        }
    }
    return placed;
}

void BandEngine::place(Placed& placed)
{
    // A band that fits on an empty page moves to the next page whole; a taller one starts here.
    if (placed.height > limit_ - y_ && y_ > contentTop_ && placed.height <= limit_ - contentTop_) {
        finishPage();
        newPage();
    }
    // Each command goes on the page where its top lies; only a band taller than a page spans pages.
    std::vector<bool> done(placed.commands.size());
    // offset is the part of the band's height already put on earlier pages.
    double offset = 0;
    for (;;) {
        // With limit 280, content top 20, y_ 200 and a 300 mm band: taller than 260, it starts
        // here; end is 80 and tops above 80 go here. On the next page end is 80 + 260 = 340, the
        // rest go at 20 + y - 80, and y_ ends at 240.
        const double end = offset + (limit_ - y_);
        for (std::size_t i = 0; i < placed.commands.size(); ++i) {
            // Commands are placed whole: one whose top fits keeps its full height even if it runs
            // past the limit.
            if (done[i] || placed.commands[i].rect.y >= end)
                continue;
            DrawCommand command = placed.commands[i];
            command.rect.y += y_ - offset;
            current_.commands.push_back(std::move(command));
            done[i] = true;
        }
        if (placed.height <= end) {
            y_ += placed.height - offset;
            return;
        }
        finishPage();
        newPage();
        offset = end;
    }
}

void BandEngine::putBand(const Band& band, ReportDataSet* source)
{
    Placed placed = evaluate(band, source);
    if (placed.subReports.empty()) {
        place(placed);
        return;
    }
    // On the page it started on, the band's top is where y_ was; after a break it is taken as y_
    // less the band's height.
    const int page = pageNumber_;
    const double before = y_;
    place(placed);
    const double top = pageNumber_ == page ? before : y_ - placed.height;
    const double bottom = y_;
    // Each sub-report starts at the band's top plus its object's y, so several sub-reports in one
    // band run from the same top side by side.
    for (const LayoutObject* sub : placed.subReports) {
        const int subPage = pageNumber_;
        runSubReport(*sub, top + sub->rect.y);
        // A sub-report that ended on the band's page leaves the flow no higher than the band's
        // bottom; one that broke the page leaves y_ where it ended.
        if (pageNumber_ == subPage)
            y_ = std::max(y_, bottom);
    }
}

void BandEngine::runSubReport(const LayoutObject& object, double top)
{
    const LayoutPage* sub = layout_.pageNamed(object.subPage);
    if (!sub)
        throw BuildError(object.name, "Unknown page '" + object.subPage + "'");
    // The depth limit also stops a sub-report whose page holds a sub-report of itself.
    if (subReportDepth_ >= kMaxSubReportDepth)
        throw BuildError(object.name, "Sub-reports nested too deeply");
    ++subReportDepth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{subReportDepth_};
    const double savedLeft = left_;
    const int savedLine = context_->line;
    ReportDataSet* savedSource = context_->source;
    // The sub-report's bands are shifted by the object's x and start at its y, clamped between the
    // page's content top and its limit.
    left_ += object.rect.x;
    y_ = std::max(contentTop_, std::min(top, limit_));
    runBandSet(*sub);
    // The enclosing band's offset, line and source come back, so the enclosing rows go on with
    // their own.
    left_ = savedLeft;
    context_->line = savedLine;
    context_->source = savedSource;
}

// A sub-report's band set: title, header, rows, footer, summary, in the page flow.
void BandEngine::runBandSet(const LayoutPage& page)
{
    const Band* data = bandOf(page, BandKind::MasterData);
    ReportDataSet* source = data ? sourceOf(*data) : nullptr;
    if (const Band* title = bandOf(page, BandKind::ReportTitle))
        putBand(*title, source);
    startRows(data, source);
    if (const Band* header = bandOf(page, BandKind::MasterHeader))
        putBand(*header, source);
    if (data)
        for (int line = 1; source ? !source->eof() : line == 1; ++line)
            putRow(*data, source, line);
    if (const Band* footer = bandOf(page, BandKind::MasterFooter))
        putBand(*footer, source);
    if (const Band* summary = bandOf(page, BandKind::ReportSummary))
        putBand(*summary, source);
}

void BandEngine::startRows(const Band* dataBand, ReportDataSet* source)
{
    if (source) {
        // Rows always start from the first record, even when the source was already open and
        // moved.
        source->openIfClosed();
        source->first();
    }
    // This data band's totals restart each time its rows start, for instance on each run of a
    // sub-report.
    if (dataBand)
        resetAggregates(dataBand, false);
}

// One row: its running totals, its band, then the page's totals once the row has its page.
void BandEngine::putRow(const Band& dataBand, ReportDataSet* source, int line)
{
    context_->line = line;
    context_->source = source;
    // Data-band totals count the row before its band is put, so the row's own band shows totals
    // that include it.
    countRow(dataBand, false);
    putBand(dataBand, source);
    context_->line = line;
    context_->source = source;
    // Page totals count the row after placing, since placing may break to a new page whose start
    // resets them; the row then counts on the page it landed on. Line and source are set again
    // first in case putBand left others.
    countRow(dataBand, true);
    if (source)
        source->next();
}

// Page headers and footers go where they belong, whatever room they take.
void BandEngine::putAt(Placed& placed, double top)
{
    for (DrawCommand& command : placed.commands) {
        // Commands are moved out, so the Placed is spent afterwards.
        command.rect.y += top;
        current_.commands.push_back(std::move(command));
    }
}

void BandEngine::newPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    current_ = PageContent{page.size(), {}};
    ++pageNumber_;
    const double savedLeft = left_;
    // Headers are laid out from the page's left margin without the sub-report offset, which is
    // restored after them.
    left_ = page.leftMm;
    y_ = page.topMm;
    const Band* footer = bandOf(page, BandKind::PageFooter);
    // The page footer's height is kept free at the bottom: a 297 mm page with a 10 mm bottom
    // margin and a 15 mm footer gives a limit of 272 mm.
    limit_ = current_.size.heightMm - page.bottomMm - (footer ? footer->heightMm : 0);
    contentTop_ = -1; // the headers below are put whatever room they take
    // Page totals restart before the page's headers are evaluated.
    resetAggregates(nullptr, true);
    const int savedLine = context_->line;
    ReportDataSet* savedSource = context_->source;
    auto putHeader = [&](const Band& band, ReportDataSet* source) {
        Placed placed = evaluate(band, source);
        putAt(placed, y_);
        y_ += placed.height;
    };
    if (const Band* header = bandOf(page, BandKind::PageHeader))
        putHeader(*header, rowsSource_);
    // While rows run, the master header is repeated under the page header on each new page.
    if (repeatHeader_)
        putHeader(*repeatHeader_, rowsSource_);
    context_->line = savedLine;
    context_->source = savedSource;
    left_ = savedLeft;
    // Bands start below the headers; place treats a page whose y_ is still here as empty.
    contentTop_ = y_;
    // A page whose headers reach the limit could never take a band, and place would keep opening
    // pages, so the build stops here.
    if (contentTop_ >= limit_) {
        const Band* header = bandOf(page, BandKind::PageHeader);
        throw BuildError(header ? header->name : page.name, "The page's headers and footer leave no room for its bands");
    }
}

void BandEngine::finishPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    if (const Band* footer = bandOf(page, BandKind::PageFooter)) {
        const double savedLeft = left_;
        ReportDataSet* savedSource = context_->source;
        left_ = page.leftMm;
        Placed placed = evaluate(*footer, rowsSource_);
        // The page footer sits just above the bottom margin, evaluated against the rows' data set
        // at its current record.
        putAt(placed, current_.size.heightMm - page.bottomMm - footer->heightMm);
        left_ = savedLeft;
        context_->source = savedSource;
    }
    out_.addPage(current_);
    current_.commands.clear();
    // A change in pagesBuilt_ is what tells buildNextPage that a page is done.
    ++pagesBuilt_;
}

void BandEngine::startLayoutPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    rowsBand_ = bandOf(page, BandKind::MasterData);
    // The layout page's rows band and source serve the whole page, also its title, headers,
    // footers and summary.
    rowsSource_ = rowsBand_ ? sourceOf(*rowsBand_) : nullptr;
    repeatHeader_ = nullptr;
    rowsDone_ = 0;
    left_ = page.leftMm;
    newPage();
}

bool BandEngine::buildNextPage()
{
    try {
        const int before = pagesBuilt_;
        // Steps run until one finishes a page or the build ends. The call after the last page was
        // built only finishes the output and returns false.
        while (phase_ != Phase::Done && pagesBuilt_ == before)
            step();
    } catch (const BuildError&) {
        throw;
    } catch (const std::exception& e) {
        // A data set that fails to open or move: the band running over it is the failing object.
        throw BuildError(rowsBand_ ? rowsBand_->name : std::string(), e.what());
    }
    return phase_ != Phase::Done;
}

void BandEngine::step()
{
    const LayoutPage* page = layoutPage_ < layout_.pages.size() ? &layout_.pages[layoutPage_] : nullptr;
    switch (phase_) {
    case Phase::StartPage:
        // Sub-report pages are skipped; they run only inside the band that holds their sub-report
        // object.
        while (layoutPage_ < layout_.pages.size() && layout_.pages[layoutPage_].subReport)
            ++layoutPage_;
        if (layoutPage_ >= layout_.pages.size()) {
            phase_ = Phase::Done;
            out_.finish();
            return;
        }
        startLayoutPage();
        phase_ = Phase::Title;
        return;
    case Phase::Title:
        if (const Band* title = bandOf(*page, BandKind::ReportTitle))
            putBand(*title, rowsSource_);
        phase_ = Phase::Header;
        return;
    case Phase::Header: {
        // Rows are started before the master header, so the header is evaluated at the first
        // record with its band's totals reset.
        startRows(rowsBand_, rowsSource_);
        const Band* header = bandOf(*page, BandKind::MasterHeader);
        if (header)
            putBand(*header, rowsSource_);
        // The master header repeats on later pages only when there is a data band for it to head.
        repeatHeader_ = rowsBand_ ? header : nullptr;
        phase_ = Phase::Rows;
        return;
    }
    case Phase::Rows:
        // Without a source the data band runs exactly once. Each Rows step puts one row, so
        // buildNextPage can stop right after the row that finished a page.
        if (!rowsBand_ || (rowsSource_ ? rowsSource_->eof() : rowsDone_ >= 1)) {
            repeatHeader_ = nullptr;
            phase_ = Phase::Footer;
            return;
        }
        putRow(*rowsBand_, rowsSource_, ++rowsDone_);
        return;
    case Phase::Footer:
        if (const Band* footer = bandOf(*page, BandKind::MasterFooter))
            putBand(*footer, rowsSource_);
        phase_ = Phase::Summary;
        return;
    case Phase::Summary:
        if (const Band* summary = bandOf(*page, BandKind::ReportSummary))
            putBand(*summary, rowsSource_);
        phase_ = Phase::EndPage;
        return;
    case Phase::EndPage:
        finishPage();
        // Each layout page ends its output page; the next layout page starts a fresh one.
        ++layoutPage_;
        phase_ = Phase::StartPage;
        return;
    case Phase::Done: return;
    }
}

} // namespace report
