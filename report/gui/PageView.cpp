/*
 * Lays the prepared pages out as a column, or as rows of two, and paints only those that meet the
 * viewport. relayout() derives the scale from the zoom, each page's Place in content coordinates,
 * the content size and the scroll ranges. It must run after any change of pages, zoom or viewport
 * size before places are used. The vertical bar's value times unit_ is the content row at the top
 * of the view, and contentY() and scrollToY() are the only conversions between the two. paintEvent
 * finds its first page by binary search over rows and records each page it paints.
 */
#include "PageView.h"

#include "PagePainter.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

constexpr int margin = 10;           // around the pages, in pixels
constexpr int gap = 10;              // between pages
constexpr double screenPixelsPerMm = 96 / 25.4; // 100 %
const QColor desk(128, 128, 128);
const QColor markColour(0, 120, 215, 90);
// No page is laid out taller or wider than this, whatever the fit asks: a page 0.01 mm wide and
// ten metres tall fitted to the width would otherwise be billions of pixels tall.
constexpr double maxPagePixels = 1 << 20;
// The vertical scroll bar's largest maximum, with room for its page step on top.
constexpr qint64 maxBarSteps = std::numeric_limits<int>::max() / 2;

} // namespace

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PageView"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills the whole dirty rectangle itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::setPages(const PreparedReport* pages)
{
    pages_ = pages;
    // A mark from the previous pages would point at the wrong place.
    mark_.reset();
    widestMm_ = tallestMm_ = 0;
    const int count = pages_ ? pages_->pageCount() : 0;
    for (int i = 0; i < count; ++i) {
        const PageSize size = pages_->pageSize(i);
        widestMm_ = std::max(widestMm_, size.widthMm);
        // The widest and the tallest page, possibly from different pages, drive the fit modes.
        tallestMm_ = std::max(tallestMm_, size.heightMm);
    }
    relayout();
    // goToPage does nothing when there are no pages.
    goToPage(0);
}

void PageView::setZoom(const PreviewZoom& zoom)
{
    // Keep the place in the current page while the scale changes.
    const int page = currentPage();
    double within = 0;
    if (page >= 0 && rects_[page].height() > 0)
        within = double(contentY() + margin - rects_[page].top()) / rects_[page].height();
    zoom_ = zoom;
    relayout();
    if (page >= 0)
        scrollToY(rects_[page].top() - margin + std::llround(within * rects_[page].height()));
}

int PageView::columns() const
{
    return zoom_.fitMode() == PreviewZoom::Fit::TwoPages ? 2 : 1;
}

double PageView::scaleFor(const PreviewZoom& zoom) const
{
    const QSize area = viewport()->size();
    // At least 1 pixel, so the fits stay positive in a collapsed viewport.
    const double width = std::max(1, area.width() - 2 * margin);
    const double height = std::max(1, area.height() - 2 * margin);
    // With no pages, or none of positive size, the scale is 100 %.
    if (widestMm_ <= 0 || tallestMm_ <= 0)
        return screenPixelsPerMm;
    switch (zoom.fitMode()) {
    case PreviewZoom::Fit::PageWidth:
        return width / widestMm_;
    case PreviewZoom::Fit::WholePage:
        return std::min(width / widestMm_, height / tallestMm_);
    case PreviewZoom::Fit::TwoPages:
        // One gap separates the two pages, and each gets half of what is left.
        return std::min((width - gap) / (2 * widestMm_), height / tallestMm_);
    case PreviewZoom::Fit::None:
        break;
    }
    // Fit::None falls through to the explicit percentage.
    return zoom.percentage() / 100.0 * screenPixelsPerMm;
}

void PageView::relayout()
{
    // The scale is at least 0.01, then capped so that neither the tallest nor the widest page
    // exceeds maxPagePixels.
    scale_ = std::max(0.01, scaleFor(zoom_));
    if (tallestMm_ > 0 && widestMm_ > 0)
        scale_ = std::min({scale_, maxPagePixels / tallestMm_, maxPagePixels / widestMm_});
    const int count = pages_ ? pages_->pageCount() : 0;
    const int perRow = columns();
    rects_.assign(count, Place());

    // Each row's pages side by side, rows one below the other; the rows are centred.
    int widestRow = 0;
    qint64 y = margin;
    for (int first = 0; first < count; first += perRow) {
        const int last = std::min(count, first + perRow);
        int x = 0, rowHeight = 0;
        for (int i = first; i < last; ++i) {
            const PageSize size = pages_->pageSize(i);
            // Every page is at least 1 by 1 pixel, so no Place is empty.
            const int w = std::max(1, int(std::lround(size.widthMm * scale_)));
            const int h = std::max(1, int(std::lround(size.heightMm * scale_)));
            rects_[i] = Place{x, y, w, h};
            x += w + gap;
            rowHeight = std::max(rowHeight, h);
        }
        // Dropping the trailing gap gives the row's true width.
        widestRow = std::max(widestRow, x - gap);
        y += rowHeight + gap;
    }
    contentWidth_ = widestRow + 2 * margin;
    // With no pages the height is 0. Otherwise the last row's gap gives way to the bottom margin.
    contentHeight_ = count ? y - gap + margin : 0;

    // Rows are centred within the wider of the content and the viewport. With a viewport of 800, a
    // widest row of 600 (content 620) and this row of 600, the shift is 100; once the content is
    // wider than the viewport, the widest row shifts by exactly the margin.
    const int shownWidth = std::max(contentWidth_, viewport()->width());
    for (int first = 0; first < count; first += perRow) {
        const int last = std::min(count, first + perRow);
        const int rowWidth = rects_[last - 1].right() + 1;
        const int shift = (shownWidth - rowWidth) / 2;
        for (int i = first; i < last; ++i)
            rects_[i].x += shift;
    }

    const QSize area = viewport()->size();
    const qint64 range = std::max<qint64>(0, contentHeight_ - area.height());
    // unit_ is the range divided by maxBarSteps, rounded up; any range up to maxBarSteps gives 1.
    unit_ = std::max<qint64>(1, (range + maxBarSteps - 1) / maxBarSteps);
    // The maximum is rounded up so the bottom stays reachable; contentY() clamps the overshoot.
    verticalScrollBar()->setRange(0, int((range + unit_ - 1) / unit_));
    verticalScrollBar()->setPageStep(int(std::max<qint64>(1, area.height() / unit_)));
    // The arrow step stays about 20 content pixels, and never less than one bar step.
    verticalScrollBar()->setSingleStep(int(std::max<qint64>(1, 20 / unit_)));
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    viewport()->update();
}

PageView::Place PageView::pageRect(int index) const
{
    return index >= 0 && index < int(rects_.size()) ? rects_[index] : Place();
}

int PageView::firstPageAt(qint64 contentY) const
{
    // The rows are in order from the top: the first page whose row reaches down to contentY.
    const int perRow = columns();
    // The search runs over rows; high is the row count, rounded up for a last half-filled row.
    int low = 0, high = int(rects_.size()) / perRow + (int(rects_.size()) % perRow ? 1 : 0);
    while (low < high) {
        const int row = (low + high) / 2;
        const int first = row * perRow;
        const int last = std::min(int(rects_.size()), first + perRow);
        qint64 bottom = 0;
        for (int i = first; i < last; ++i)
            bottom = std::max(bottom, rects_[i].bottom() + gap);
        if (bottom < contentY)
            low = row + 1;
        else
            high = row;
    }
    // Past the last row, low equals the row count; the min turns that into the last page.
    return std::min(low * perRow, int(rects_.size()) - 1);
}

qint64 PageView::contentY() const
{
    // The clamp undoes the rounded-up bar maximum, which can point past the last full screen.
    return std::min(qint64(verticalScrollBar()->value()) * unit_, std::max<qint64>(0, contentHeight_ - viewport()->height()));
}

void PageView::scrollToY(qint64 y)
{
    // Rounded up, so that the page whose top is asked for is the one at the top.
    y = std::max<qint64>(0, y);
    // With unit_ = 2, asking for 1001 sets step 501, which puts row 1002 at the top.
    verticalScrollBar()->setValue(int(std::min<qint64>((y + unit_ - 1) / unit_, verticalScrollBar()->maximum())));
}

int PageView::currentPage() const
{
    if (rects_.empty())
        return -1;
    // Adding the margin makes a page whose top sits at the top margin the current one.
    return firstPageAt(contentY() + margin);
}

void PageView::goToPage(int index)
{
    if (rects_.empty())
        return;
    index = std::clamp(index, 0, int(rects_.size()) - 1);
    scrollToY(rects_[index].top() - margin);
    // QScrollBar clamps the value to its range, so a page near the edge scrolls only as far as it
    // can.
    horizontalScrollBar()->setValue(rects_[index].left() - margin);
}

void PageView::showHit(const TextHit& hit)
{
    mark_ = hit;
    const Place page = pageRect(hit.at.page);
    // A bad page index gives a null Place of width 0. The mark is kept, but nothing scrolls.
    if (page.width() == 0)
        return;
    const int left = page.left() + int(hit.rect.x * scale_);
    const int width = std::max(1, int(std::ceil(hit.rect.width * scale_)));
    const qint64 top = page.top() + qint64(hit.rect.y * scale_);
    // The hit's millimetres in content pixels, each size rounded up to at least 1 pixel.
    const qint64 height = std::max(1, int(std::ceil(hit.rect.height * scale_)));
    const qint64 shownTop = contentY();
    const int shownLeft = horizontalScrollBar()->value();
    // Only a hit lying wholly inside the viewport counts as in view.
    const bool inView = top >= shownTop && top + height <= shownTop + viewport()->height() && left >= shownLeft
                        && left + width <= shownLeft + viewport()->width();
    if (!inView) {
        // Bring the page's top into view, then the hit itself when it lies lower.
        goToPage(hit.at.page);
        // If the hit still ends below the view after the jump, it is centred vertically; the next
        // check does the same horizontally.
        if (top + height - 1 + margin > contentY() + viewport()->height())
            scrollToY(top + height / 2 - viewport()->height() / 2);
        if (left + width - 1 > horizontalScrollBar()->value() + viewport()->width())
            horizontalScrollBar()->setValue(left + width / 2 - viewport()->width() / 2);
    }
    viewport()->update();
}

void PageView::clearMark()
{
    mark_.reset();
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent* event)
{
    // Cleared each time, so it lists the last paint only.
    painted_.clear();
    QPainter painter(viewport());
    // The desk fills the whole dirty area, since the viewport is opaque and not auto-filled.
    painter.fillRect(event->rect(), desk);
    if (rects_.empty())
        return;

    const int atX = horizontalScrollBar()->value();
    const qint64 atY = contentY();
    const qint64 dirtyTop = atY + event->rect().top();
    const qint64 dirtyBottom = atY + event->rect().bottom();
    // Places run down by row, so the loop can stop at the first page whose top lies below the
    // dirty area.
    for (int i = firstPageAt(dirtyTop); i < int(rects_.size()) && rects_[i].top() <= dirtyBottom; ++i) {
        const Place& page = rects_[i];
        // The 3 pixels allow for the shadow, which reaches past the page's right and bottom edges.
        if (page.bottom() + 3 < dirtyTop || page.right() + 3 - atX < event->rect().left()
            || page.left() - atX > event->rect().right())
            continue;
        // A page is at most maxPagePixels tall, so its place in the viewport fits an int.
        const QRect shown(page.left() - atX, int(page.top() - atY), page.width(), page.height());
        // The shadow goes down first; the page then covers all of it but the strips on its right
        // and bottom.
        painter.fillRect(shown.translated(3, 3), Qt::black);
        painter.save();
        painter.translate(shown.topLeft());
        // The clip keeps commands that overrun the page off the desk and off neighbouring pages.
        painter.setClipRect(QRect(QPoint(0, 0), shown.size()));
        PagePainter::paint(*pages_, i, painter, scale_);
        painter.restore();
        painted_.push_back(i);

        // The mark is drawn after the restore, in viewport coordinates, translucent over the
        // painted text.
        if (mark_ && mark_->at.page == i) {
            const RectMm& r = mark_->rect;
            painter.fillRect(QRectF(shown.left() + r.x * scale_, shown.top() + r.y * scale_, r.width * scale_,
                                    r.height * scale_),
                             markColour);
        }
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In a fit mode the scale depends on the viewport's size, and setZoom keeps the place within
    // the page.
    if (zoom_.fitMode() != PreviewZoom::Fit::None) {
        setZoom(zoom_);
    } else {
        const int page = currentPage();
        const qint64 top = contentY();
        // At a fixed percentage the scale is unchanged, so the same content row is put back at the
        // top.
        relayout();
        if (page >= 0)
            scrollToY(top);
    }
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        goToPage(0);
        return;
    case Qt::Key_End:
        // With no pages, goToPage(-1) returns at once.
        goToPage(int(rects_.size()) - 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PageView::scrollContentsBy(int, int)
{
    // Places are turned into viewport positions from the bar values at paint time, so scrolling
    // just repaints.
    viewport()->update();
}

} // namespace report
