// The page view over reports whose pages run past what an int can place: millions of pages, or
// pages fitted to the width that would be billions of pixels tall.
#include "report/core/PreparedReport.h"
#include "report/gui/PageView.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

// perRow is the number of pages side by side, used to find the page directly above a given page
// and the first page of a row.
struct HugeCase {
    const char* name;
    int pages;
    report::PageSize size;
    report::PreviewZoom zoom;
    int perRow;
};

class PageViewHuge : public ::testing::TestWithParam<HugeCase> {};

TEST_P(PageViewHuge, PlacesEveryPageInOrderAndReachesTheLast)
{
    const HugeCase& c = GetParam();
    report::PreparedReport pages;
    pages.addStyle(report::DrawStyle{});
    report::PageContent page;
    page.size = c.size;
    // One line drawn corner to corner over the whole page gives every page something to paint.
    page.commands.push_back(report::DrawCommand{report::CommandKind::Line, {0, 0, c.size.widthMm, c.size.heightMm}, 0, -1, ""});
    for (int i = 0; i < c.pages; ++i)
        pages.addPage(page);
    pages.finish();

    report::PageView view;
    view.resize(800, 600);
    view.setZoom(c.zoom);
    view.setPages(&pages);
    view.show();

    const int last = c.pages - 1;
    // Three pages are checked against the page one row up: the second row, the row halfway
    // through, and the last page; with two million pages these are 1, 1,000,000 and 1,999,999.
    for (int i : {c.perRow, last / 2 + c.perRow, last}) {
        EXPECT_GT(view.pageRect(i).top(), view.pageRect(i - c.perRow).bottom()) << "page " << i;
        EXPECT_GT(view.pageRect(i).height(), 0);
    }
    // Two million A4 pages at 100 percent would be far taller than an int can hold, so the scroll
    // range must still stay within half of INT_MAX.
    EXPECT_LE(view.verticalScrollBar()->maximum(), std::numeric_limits<int>::max() / 2);

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to the first page of the last row: with six pages two abreast, last = 5 and 5
    // - 5 % 2 = 4.
    EXPECT_EQ(view.currentPage(), last - last % c.perRow) << "the first page of the last row";
    view.viewport()->grab();
    // Grabbing the viewport forces a paint, and the last page painted must be the report's last
    // page.
    ASSERT_FALSE(view.pagesPainted().empty());
    EXPECT_EQ(view.pagesPainted().back(), last);

    // The middle page is moved back to the start of its row: with six pages, 5 / 2 = 2 and 2 - 2 %
    // 2 = 2.
    const int middle = last / 2 - last / 2 % c.perRow;
    view.goToPage(middle);
    EXPECT_EQ(view.currentPage(), middle);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.currentPage(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PageViewHuge,
    ::testing::Values(
        HugeCase{"TwoMillionA4Pages", 2'000'000, {210, 297}, report::PreviewZoom::percent(100), 1},
        HugeCase{"NarrowTallPagesAtPageWidth", 3, {0.01, 10000}, report::PreviewZoom::fit(report::PreviewZoom::Fit::PageWidth), 1},
        HugeCase{"NarrowTallPagesTwoAbreast", 6, {0.01, 10000}, report::PreviewZoom::fit(report::PreviewZoom::Fit::TwoPages), 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
