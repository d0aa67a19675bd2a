/*
 * Builds a layout into prepared pages, one finished page per buildNextPage() call. step() moves
 * through start page, walk and end page for each layout page that is not a sub-report page. A walk
 * advances through title, header, rows, footer and summary. Each band is first evaluated into a
 * Placed set of commands and then placed, breaking pages as needed. Sub-report objects start
 * nested walks at their band's position, and walks_ keeps every open walk so a new page can repeat
 * their headers. A step budget that grows with rows and pages stops runaway layouts and polls the
 * cancel check.
 */
#include "BandEngine.h"

#include "ReportDataSet.h"
#include "ReportError.h"
#include "ReportLimits.h"
#include "TextMeasure.h"
#include "ValueText.h"

#include <algorithm>
#include <new>

namespace report {

namespace {

using limits::kMaxSubReportDepth;
// spend looks at the cancel check once steps_ reaches nextPoll_, then again 1024 steps later.
constexpr long long kPollSteps = 1024; // steps between two looks at the cancel check

// A failed allocation is a layout asking too much, not a fault to show by its type name.
std::string messageOf(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "The report needs more memory than there is";
    return e.what();
}

} // namespace

// A band evaluated but not yet placed: height may grow past the band's own for stretched text, and
// sub-report objects wait here for putBand.
struct BandEngine::Placed {
    double height = 0;
    std::vector<DrawCommand> commands;            // x absolute, y from the band's top
    std::vector<const LayoutObject*> subReports;
    double left = 0;
};

// A band set in the order of the flow: title, header, rows, footer, summary.
struct BandEngine::Walk {
    enum class Stage { Title, Header, Rows, Footer, Summary, Done };
    const LayoutPage& page;
    // Null when the page has no master data band; source is null when that band names no data set.
    const Band* data;
    ReportDataSet* source;
    double left;
    Stage stage = Stage::Title;
    // Rows put so far; with no data set this stops the rows after exactly one.
    int rowsDone = 0;

    // The header repeats on a new page while the rows go on.
    bool inRows() const { return stage == Stage::Rows && data; }
};

BandEngine::BandEngine(const Layout& layout, DataNames& names, const TextMeasure& measure, PreparedReport& out,
                       std::time_t now)
    : layout_(layout), names_(names), measure_(measure), out_(out), totals_(layout),
      context_(layout, names, totals_, pageNumber_, [this](const std::string& object) { spend(1, object); }, now)
{
}

BandEngine::~BandEngine() = default;

void BandEngine::countRow(const Band& dataBand, bool pageScope)
{
    // Each total's argument is evaluated for the current row. A BuildError passes unchanged; any
    // other failure is rewrapped with the object's name.
    totals_.countRow(dataBand, pageScope, [&](const Expression& argument, const std::string& object) {
        try {
            context_.forgetVariables(); // the totals before this one may have moved
            context_.object = &object;
            return Expression::numberOf(argument.evaluate(context_));
        } catch (const BuildError&) {
            throw;
        } catch (const std::exception& e) {
            throw BuildError(object, messageOf(e));
        }
    });
}

int BandEngine::styleOf(const LayoutObject& object)
{
    // Each layout object's style is added to the output once; later uses get the stored index.
    auto [it, fresh] = styles_.try_emplace(&object, 0);
    if (fresh)
        it->second = out_.addStyle(object.style);
    return it->second;
}

int BandEngine::pictureOf(const LayoutObject& object)
{
    auto [it, fresh] = pictures_.try_emplace(&object, 0);
    if (fresh)
        it->second = out_.addPicture(object.image);
    return it->second;
}

ReportDataSet* BandEngine::sourceOf(const Band& band)
{
    // An empty data set name means a band without data, not an error.
    if (band.dataSet.empty())
        return nullptr;
    ReportDataSet* source = names_.bandSource(band.dataSet);
    if (!source)
        throw BuildError(band.name, "Unknown data set '" + band.dataSet + "'");
    return source;
}

BandEngine::Placed BandEngine::evaluate(const Band& band, ReportDataSet* source)
{
    // One step for the band and one for each object, charged before any work.
    spend(1 + static_cast<long long>(band.objects.size()), band.name);
    // Failures from data sets are later reported against this band.
    where_ = &band.name;
    Placed placed;
    placed.height = band.heightMm;
    placed.left = left_;
    context_.source = source;
    // Values computed for the previous band are not reused here.
    context_.forgetVariables();
    placed.commands.reserve(band.objects.size());
    for (const LayoutObject& object : band.objects) {
        context_.object = &object.name;
        try {
            DrawCommand command;
            command.rect = object.rect;
            command.rect.x += left_;
            switch (object.kind) {
            case ObjectKind::Text: {
                if (!object.parseError.empty())
                    throw ReportError(object.parseError);
                command.kind = CommandKind::Text;
                command.style = styleOf(object);
                for (const TextPart& part : object.parts) {
                    if (part.expression)
                        command.text += ValueText::format(part.expression->evaluate(context_), object.displayFormat);
                    else
                        command.text += part.literal;
                }
                // Only word-wrapping stretch text grows. With the object at y 5 and 4 mm high, 3
                // lines of 4.23 mm need 12.7 mm, so the band grows to at least 17.7 mm.
                if (object.stretch && object.style.wordWrap) {
                    const int lines = measure_.lineCount(object.style, command.text, object.rect.width - 2 * kTextGapMm);
                    // No box on a prepared page is taller than its limits.
                    const double needed = std::min(lines * measure_.lineHeightMm(object.style), limits::kMaxMm);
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
            case ObjectKind::SubReport:
                // Sub-reports draw nothing here and skip the push below; putBand runs them after
                // the band is placed.
                placed.subReports.push_back(&object);
                continue;
            }
            placed.commands.push_back(std::move(command));
        } catch (const BuildError&) {
            throw;
        } catch (const std::exception& e) {
            throw BuildError(object.name, messageOf(e));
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
    double offset = 0;
    for (;;) {
        // end is the band offset where this page's room runs out. With limit 280, y 200 and a 300
        // mm band, commands whose top lies above 80 go here. The next page, with content from 20,
        // takes the rest shifted up by 80, and y ends at 240.
        const double end = offset + (limit_ - y_);
        for (std::size_t i = 0; i < placed.commands.size(); ++i) {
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
    const int page = pageNumber_;
    const double before = y_;
    place(placed);
    // The band's top: its old position if it stayed on this page, otherwise counted back from
    // where it ended. runSubReport clamps the value onto the page.
    const double top = pageNumber_ == page ? before : y_ - placed.height;
    const double bottom = y_;
    for (const LayoutObject* sub : placed.subReports) {
        const int subPage = pageNumber_;
        runSubReport(*sub, top + sub->rect.y);
        // A sub-report that stayed on this page still leaves the flow below its band; one that
        // broke pages leaves y where it ended.
        if (pageNumber_ == subPage)
            y_ = std::max(y_, bottom);
    }
}

void BandEngine::runSubReport(const LayoutObject& object, double top)
{
    const LayoutPage* sub = layout_.pageNamed(object.subPage);
    if (!sub)
        throw BuildError(object.name, "Unknown page '" + object.subPage + "'");
    // Nesting stops at the shared limit of eight levels.
    if (subReportDepth_ >= kMaxSubReportDepth)
        throw BuildError(object.name, "Sub-reports nested too deeply");
    spend(1, object.name);
    ++subReportDepth_;
    const double savedLeft = left_;
    const int savedLine = context_.line;
    ReportDataSet* savedSource = context_.source;
    left_ += object.rect.x;
    // The sub-report starts at its position, clamped between the content top and the page's limit.
    y_ = std::max(contentTop_, std::min(top, limit_));
    const Band* data = sub->bandOf(BandKind::MasterData);
    Walk walk{*sub, data, data ? sourceOf(*data) : nullptr, left_};
    // newPage repeats the headers of the walks in this list, so the nested walk joins it for as
    // long as it runs.
    walks_.push_back(&walk);
    // Pops the walk and the depth on every exit, throws included, so walks_ never keeps a pointer
    // to this local walk after it is gone.
    struct Leave {
        BandEngine& e;
        ~Leave()
        {
            e.walks_.pop_back();
            --e.subReportDepth_;
        }
    } leave{*this};
    while (advance(walk)) {
    }
    // Restored only on a normal return, after the whole nested walk.
    left_ = savedLeft;
    context_.line = savedLine;
    context_.source = savedSource;
}

// One stage, or one row, of a walk; false once the walk is done.
bool BandEngine::advance(Walk& walk)
{
    using Stage = Walk::Stage;
    switch (walk.stage) {
    case Stage::Title:
        if (const Band* title = walk.page.bandOf(BandKind::ReportTitle))
            putBand(*title, walk.source);
        // Set when the page has a title: newPage held back the page header so it can follow the
        // title here.
        if (pageHeaderAfterTitle_) {
            pageHeaderAfterTitle_ = false;
            putPageHeader(); // the title above it still counts as the page's flow
        }
        walk.stage = Stage::Header;
        break;
    case Stage::Header:
        startRows(walk.data, walk.source);
        if (const Band* header = walk.page.bandOf(BandKind::MasterHeader))
            putBand(*header, walk.source);
        walk.stage = Stage::Rows;
        break;
    case Stage::Rows:
        // With no data set, one row is put: rowsDone is 0 the first time and 1 after.
        if (!walk.data || (walk.source ? walk.source->eof() : walk.rowsDone >= 1))
            walk.stage = Stage::Footer;
        else
            putRow(*walk.data, walk.source, ++walk.rowsDone);
        break;
    case Stage::Footer:
        if (const Band* footer = walk.page.bandOf(BandKind::MasterFooter))
            putBand(*footer, walk.source);
        walk.stage = Stage::Summary;
        break;
    case Stage::Summary:
        if (const Band* summary = walk.page.bandOf(BandKind::ReportSummary))
            putBand(*summary, walk.source);
        walk.stage = Stage::Done;
        break;
    case Stage::Done: break;
    }
    return walk.stage != Stage::Done;
}

void BandEngine::startRows(const Band* dataBand, ReportDataSet* source)
{
    if (dataBand)
        where_ = &dataBand->name;
    if (source) {
        // The data set is opened if needed and rewound each time its rows start, so a sub-report
        // walks all its rows again for each outer row.
        source->openIfClosed();
        source->first();
    }
    if (dataBand)
        totals_.reset(dataBand, false);
}

// One row: its running totals, its band, then the page's totals once the row has its page.
void BandEngine::putRow(const Band& dataBand, ReportDataSet* source, int line)
{
    if (source) {
        // The budget grows with the rows a data set holds, however often it is walked.
        int& seen = rowsSeen_[source];
        if (line > seen) {
            rows_ += line - seen;
            seen = line;
        }
    }
    context_.line = line;
    context_.source = source;
    // Running totals count the row before its band is drawn, so the band shows them including
    // itself.
    countRow(dataBand, false);
    putBand(dataBand, source);
    // Set again because placing the band can start a page whose headers and footer evaluate
    // against other sources.
    context_.line = line;
    context_.source = source;
    // Page totals count the row only after placement, since a page break resets them for the page
    // the row lands on.
    countRow(dataBand, true);
    if (source) {
        where_ = &dataBand.name;
        source->next();
    }
}

void BandEngine::spend(long long steps, const std::string& object)
{
    steps_ += steps;
    // The budget is a base plus a share per row seen, and newPage charges its own steps against
    // it.
    if (steps_ > limits::kBuildStepsBase + limits::kBuildStepsPerRow * rows_)
        throw BuildError(object, "The report takes more steps than its " + std::to_string(rows_)
                                     + " rows can need: its sub-reports or variables repeat too often");
    if (steps_ >= nextPoll_) {
        nextPoll_ = steps_ + kPollSteps;
        // A cancel check that says stop ends the build with BuildCancelled.
        if (cancelCheck_ && cancelCheck_())
            throw BuildCancelled{};
    }
}

// Page headers and footers go where they belong, whatever room they take.
void BandEngine::putAt(Placed& placed, double top)
{
    // No room checks and no page breaks: page headers and footers have fixed places.
    for (DrawCommand& command : placed.commands) {
        command.rect.y += top;
        current_.commands.push_back(std::move(command));
    }
}

void BandEngine::putPageHeader()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    const Band* header = page.bandOf(BandKind::PageHeader);
    if (!header)
        return;
    const double savedLeft = left_;
    const int savedLine = context_.line;
    ReportDataSet* savedSource = context_.source;
    left_ = page.leftMm;
    // Page headers and footers evaluate over the top-level rows' data set, whatever walk is
    // running.
    Placed placed = evaluate(*header, rowsSource_);
    putAt(placed, y_);
    y_ += placed.height;
    context_.line = savedLine;
    context_.source = savedSource;
    left_ = savedLeft;
}

void BandEngine::checkRoom()
{
    // The room left between the headers and the footer must reach the shared minimum for bands.
    if (limit_ - contentTop_ >= limits::kMinBandRoomMm)
        return;
    const LayoutPage& page = layout_.pages[layoutPage_];
    // The page header is named as the failing object when there is one; otherwise the page itself.
    if (const Band* header = page.bandOf(BandKind::PageHeader))
        throw BuildError(header->name, "The page's headers and footer leave no room for its bands");
    throw BuildError(page.name, "The page's margins, headers and footer leave no room for its bands");
}

void BandEngine::newPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    // Each page costs steps, so a layout that only breaks pages still runs out of budget.
    spend(limits::kBuildStepsPerPage, page.name);
    current_ = PageContent{page.size(), {}};
    ++pageNumber_;
    y_ = page.topMm;
    const Band* footer = page.bandOf(BandKind::PageFooter);
    // The flow stops above the page footer's fixed place.
    limit_ = current_.size.heightMm - page.bottomMm - (footer ? footer->heightMm : 0);
    contentTop_ = -1; // the headers below are put whatever room they take
    // Page-scope totals restart on each page.
    totals_.reset(nullptr, true);
    // Held back while a title must open the page; the title's walk stage puts it instead.
    if (!pageHeaderAfterTitle_)
        putPageHeader();
    // The headers of the rows that continue here, outer ones first, each at its own place.
    const double savedLeft = left_;
    const int savedLine = context_.line;
    ReportDataSet* savedSource = context_.source;
    for (Walk* walk : walks_) {
        const Band* header = walk->page.bandOf(BandKind::MasterHeader);
        // Only walks still inside their rows repeat their header; a walk in its footer or summary
        // does not.
        if (!header || !walk->inRows())
            continue;
        left_ = walk->left;
        Placed placed = evaluate(*header, walk->source);
        putAt(placed, y_);
        y_ += placed.height;
    }
    context_.line = savedLine;
    context_.source = savedSource;
    left_ = savedLeft;
    // Flow placed from here counts as the page's content; place uses this to tell an empty page.
    contentTop_ = y_;
    checkRoom();
}

void BandEngine::finishPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    pageHeaderAfterTitle_ = false; // a title taller than the page: the pages after it have headers
    if (const Band* footer = page.bandOf(BandKind::PageFooter)) {
        const double savedLeft = left_;
        ReportDataSet* savedSource = context_.source;
        left_ = page.leftMm;
        Placed placed = evaluate(*footer, rowsSource_);
        // The footer sits at its fixed place above the bottom margin, however much room the flow
        // left.
        putAt(placed, current_.size.heightMm - page.bottomMm - footer->heightMm);
        left_ = savedLeft;
        context_.source = savedSource;
    }
    out_.addPage(current_);
    current_.commands.clear();
    // buildNextPage compares this count to tell when a page is done.
    ++pagesBuilt_;
}

void BandEngine::startLayoutPage()
{
    const LayoutPage& page = layout_.pages[layoutPage_];
    rowsBand_ = page.bandOf(BandKind::MasterData);
    rowsSource_ = rowsBand_ ? sourceOf(*rowsBand_) : nullptr;
    left_ = page.leftMm;
    walks_.clear();
    // The top walk is owned here and heads walks_, which drops any walks left from the previous
    // layout page.
    top_ = std::make_unique<Walk>(Walk{page, rowsBand_, rowsSource_, left_});
    walks_.push_back(top_.get());
    // The title opens the report; the page header goes below it.
    pageHeaderAfterTitle_ = page.bandOf(BandKind::ReportTitle) != nullptr;
    newPage();
}

bool BandEngine::buildNextPage()
{
    try {
        const int before = pagesBuilt_;
        // Steps run until one page is finished, possibly mid-walk at a page break, or the build is
        // done.
        while (phase_ != Phase::Done && pagesBuilt_ == before)
            step();
    } catch (const BuildError&) {
        throw;
    } catch (const std::exception& e) {
        // A data set that fails to open or move: the band running over it is the failing object.
        throw BuildError(where_ ? *where_ : std::string(), messageOf(e));
    }
    // After the last page this still returns true; the next call finds no page to start, finishes
    // the output and returns false.
    return phase_ != Phase::Done;
}

void BandEngine::step()
{
    switch (phase_) {
    case Phase::StartPage:
        // Sub-report pages are never built on their own; they only run through sub-report objects.
        while (layoutPage_ < layout_.pages.size() && layout_.pages[layoutPage_].subReport)
            ++layoutPage_;
        if (layoutPage_ >= layout_.pages.size()) {
            phase_ = Phase::Done;
            out_.finish();
            return;
        }
        startLayoutPage();
        phase_ = Phase::Walk;
        return;
    case Phase::Walk:
        if (!advance(*top_))
            phase_ = Phase::EndPage;
        return;
    case Phase::EndPage:
        finishPage();
        ++layoutPage_;
        phase_ = Phase::StartPage;
        return;
    case Phase::Done: return;
    }
}

} // namespace report
