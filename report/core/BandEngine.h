#pragma once

#include "BuildContext.h"
#include "BuildRunner.h"
#include "Expression.h"
#include "Layout.h"
#include "PreparedReport.h"
#include "RunningTotals.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace report {

class DataNames;
class ReportDataSet;
class TextMeasure;

// Builds the pages of a layout over data sets, one page per call, into a PreparedReport.
//
// Per layout page: the report title, the master header, one master data band per row of its
// data set (first row to last; the last row stays current), the master footer and the report
// summary flow down the page; a sub-report's page runs the same way where its object stands. The
// title comes first on the first page, the page header below it and at the top of every other
// page; each master header repeats on every page its rows continue on, the page footer closes
// every page at its bottom. A band that does not fit moves whole to the next page; only a band
// taller than a page is split. A page is built even when its data set has no rows.
//
// The work is bounded: the steps a build may take grow with the rows its data sets hold, so a
// layout that multiplies itself (sub-reports in sub-reports, variables over variables) stops
// with an error naming the object, and a page must leave room for its bands.
class BandEngine : public ReportBuild {
public:
    // `now` gives DATE and TIME for the whole build. The layout, the names and the measure must
    // outlive the engine; pages go into `out`, which is finished when the build completes.
    BandEngine(const Layout& layout, DataNames& names, const TextMeasure& measure, PreparedReport& out,
               std::time_t now = std::time(nullptr));
    ~BandEngine() override;

    // Throws BuildError naming the failing object, BuildCancelled when the cancel check said
    // so. The call that completes the report returns false.
    bool buildNextPage() override;
    int pagesBuilt() const override { return pagesBuilt_; }
    void setCancelCheck(std::function<bool()> check) override { cancelCheck_ = std::move(check); }

private:
    struct Placed;      // a band instance ready to be put on a page
    struct Walk;        // one band set on its way: the layout page's own or a sub-report's
    enum class Phase { StartPage, Walk, EndPage, Done };

    void step();
    bool advance(Walk& walk);
    void startLayoutPage();
    void newPage();
    void putPageHeader();
    void checkRoom();
    void finishPage();
    // Evaluates a band with its data set current (none for bands without one) and puts it on the
    // page, breaking the page when it does not fit. Sub-reports of the band follow it.
    void putBand(const Band& band, ReportDataSet* source);
    Placed evaluate(const Band& band, ReportDataSet* source);
    void place(Placed& placed);
    void putAt(Placed& placed, double top);
    void runSubReport(const LayoutObject& object, double top);
    void startRows(const Band* dataBand, ReportDataSet* source);
    void putRow(const Band& dataBand, ReportDataSet* source, int line);
    ReportDataSet* sourceOf(const Band& band);
    void countRow(const Band& dataBand, bool pageScope);
    // Counts steps against the budget, naming `object` when it is spent, and asks the cancel
    // check now and then.
    void spend(long long steps, const std::string& object);
    int styleOf(const LayoutObject& object);
    int pictureOf(const LayoutObject& object);

    const Layout& layout_;
    DataNames& names_;
    const TextMeasure& measure_;
    PreparedReport& out_;
    RunningTotals totals_;
    BuildContext context_; // reads totals_

    Phase phase_ = Phase::StartPage;
    std::size_t layoutPage_ = 0;
    int pagesBuilt_ = 0;
    int pageNumber_ = 0;
    PageContent current_;
    double y_ = 0;           // where the next band goes, mm from the page's top
    double contentTop_ = 0;  // below the page header and repeated headers
    double limit_ = 0;       // where the page footer starts
    double left_ = 0;        // the left margin plus a sub-report's offset
    bool pageHeaderAfterTitle_ = false; // the first page's header waits for the title
    std::unique_ptr<Walk> top_;
    std::vector<Walk*> walks_; // the layout page's walk, then the sub-reports running inside it
    ReportDataSet* rowsSource_ = nullptr;
    const Band* rowsBand_ = nullptr;
    const std::string* where_ = nullptr; // the band being worked on, for errors out of data sets
    int subReportDepth_ = 0;

    long long steps_ = 0;
    long long rows_ = 0;       // the rows the data sets have shown so far
    long long nextPoll_ = 0;
    std::unordered_map<const ReportDataSet*, int> rowsSeen_;
    std::function<bool()> cancelCheck_;

    std::unordered_map<const LayoutObject*, int> styles_;
    std::unordered_map<const LayoutObject*, int> pictures_;
};

} // namespace report
