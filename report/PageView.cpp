/*
 * Lays out a prepared report's pages as rectangles in a scrollable content area, at a scale taken
 * from the zoom, and paints only the pages that meet the exposed region. setPages records the
 * widest and tallest page for the fit modes. relayout then derives the scale, each page's
 * rectangle, the content size and the scroll ranges. The scroll bars' values are the content
 * position of the viewport's top left corner, so goToPage, showHit, key presses and resizes all
 * move the view through them. paintEvent maps the dirty region back into content coordinates and
 * finds its first page by a binary search over the rows, and the marked hit, kept in millimetres,
 * is painted over its page each time.
 */
#include "PageView.h"

#include "PagePainter.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int margin = 10;           // around the pages, in pixels
constexpr int gap = 10;              // between pages
// 96 pixels per inch over 25.4 mm per inch gives about 3.78 pixels per millimetre.
constexpr double screenPixelsPerMm = 96 / 25.4; // 100 %
const QColor desk(128, 128, 128);
const QColor markColour(0, 120, 215, 90);

} // namespace

PageView::PageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PageView"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole dirty rectangle with the desk colour itself, so Qt does not need
    // to clear the viewport first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::setPages(const PreparedReport* pages)
{
    pages_ = pages;
    // A mark refers to the old report's pages, so it is dropped.
    mark_.reset();
    // Reset before the scan so a smaller report does not keep an old maximum; with no pages both
    // stay 0 and scaleFor falls back to 100 %.
    widestMm_ = tallestMm_ = 0;
    const int count = pages_ ? pages_->pageCount() : 0;
    for (int i = 0; i < count; ++i) {
        const PageSize size = pages_->pageSize(i);
        widestMm_ = std::max(widestMm_, size.widthMm);
        tallestMm_ = std::max(tallestMm_, size.heightMm);
    }
    // relayout must come first so that goToPage scrolls to the new rectangles.
    relayout();
    goToPage(0);
}

void PageView::setZoom(const PreviewZoom& zoom)
{
    // Keep the place in the current page while the scale changes.
    const int page = currentPage();
    double within = 0;
    if (page >= 0 && rects_[page].height() > 0)
        within = double(verticalScrollBar()->value() + margin - rects_[page].top()) / rects_[page].height();
    zoom_ = zoom;
    relayout();
    if (page >= 0) {
        goToPage(page);
        // goToPage puts the page's top at the margin, and the same fraction of the new height is
        // added; at double the height the example moves 200 pixels down.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(within * rects_[page].height())));
    }
}

int PageView::columns() const
{
    // Only the two-page fit puts pages side by side; every other mode uses one column.
    return zoom_.fitMode() == PreviewZoom::Fit::TwoPages ? 2 : 1;
}

double PageView::scaleFor(const PreviewZoom& zoom) const
{
    const QSize area = viewport()->size();
    // At least one pixel so a tiny viewport still yields a positive scale.
    const double width = std::max(1, area.width() - 2 * margin);
    const double height = std::max(1, area.height() - 2 * margin);
    if (widestMm_ <= 0 || tallestMm_ <= 0)
        return screenPixelsPerMm;
    switch (zoom.fitMode()) {
    case PreviewZoom::Fit::PageWidth:
        return width / widestMm_;
    case PreviewZoom::Fit::WholePage:
        return std::min(width / widestMm_, height / tallestMm_);
    case PreviewZoom::Fit::TwoPages:
        // Two pages and one gap must fit across: width 800, gap 10 and a widest page of 210 mm
        // give 790 / 420, about 1.88.
        return std::min((width - gap) / (2 * widestMm_), height / tallestMm_);
    case PreviewZoom::Fit::None:
        break;
    }
    // A fixed zoom scales the 100 % rate, so 150 % gives about 5.67 pixels per millimetre.
    return zoom.percentage() / 100.0 * screenPixelsPerMm;
}

void PageView::relayout()
{
    // The floor keeps page rectangles meaningful at extreme zooms.
    scale_ = std::max(0.01, scaleFor(zoom_));
    const int count = pages_ ? pages_->pageCount() : 0;
    const int perRow = columns();
    rects_.assign(count, QRect());

    // Each row's pages side by side, rows one below the other; the rows are centred.
    int widestRow = 0;
    int y = margin;
    for (int first = 0; first < count; first += perRow) {
        const int last = std::min(count, first + perRow);
        // Rows start at x 0; the horizontal margin and centring come from the shift in the second
        // pass.
        int x = 0, rowHeight = 0;
        for (int i = first; i < last; ++i) {
            const PageSize size = pages_->pageSize(i);
            const int w = std::max(1, int(std::lround(size.widthMm * scale_)));
            const int h = std::max(1, int(std::lround(size.heightMm * scale_)));
            rects_[i] = QRect(x, y, w, h);
            x += w + gap;
            rowHeight = std::max(rowHeight, h);
        }
        // x has a gap after the row's last page, which is taken off again.
        widestRow = std::max(widestRow, x - gap);
        y += rowHeight + gap;
    }
    // y ends with a trailing gap after the last row, which is replaced by the bottom margin; with
    // no pages the height is 0.
    content_ = QSize(widestRow + 2 * margin, count ? y - gap + margin : 0);

    // The rows are centred in whichever is wider; when the content is wider, the widest row's
    // shift is (widestRow + 2 * margin - widestRow) / 2 = margin.
    const int shownWidth = std::max(content_.width(), viewport()->width());
    for (int first = 0; first < count; first += perRow) {
        const int last = std::min(count, first + perRow);
        // The rows begin at x 0, so the last page's right edge plus one is the row's width.
        const int rowWidth = rects_[last - 1].right() + 1;
        const int shift = (shownWidth - rowWidth) / 2;
        for (int i = first; i < last; ++i)
            rects_[i].translate(shift, 0);
    }

    const QSize area = viewport()->size();
    // The range is how far the content overhangs the viewport, 0 when it fits.
    verticalScrollBar()->setRange(0, std::max(0, content_.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setRange(0, std::max(0, content_.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    viewport()->update();
}

QRect PageView::pageRect(int index) const
{
    // An index out of range gives a null rectangle, which showHit checks for.
    return index >= 0 && index < int(rects_.size()) ? rects_[index] : QRect();
}

int PageView::firstPageAt(int contentY) const
{
    // The rows are in order from the top: the first page whose row reaches down to contentY.
    const int perRow = columns();
    // high is the number of rows, counting a final partial row: 5 pages at two per row give 3.
    int low = 0, high = int(rects_.size()) / perRow + (int(rects_.size()) % perRow ? 1 : 0);
    while (low < high) {
        const int row = (low + high) / 2;
        const int first = row * perRow;
        const int last = std::min(int(rects_.size()), first + perRow);
        int bottom = 0;
        for (int i = first; i < last; ++i)
            bottom = std::max(bottom, rects_[i].bottom() + gap);
        if (bottom < contentY)
            low = row + 1;
        else
            high = row;
    }
    // A y below every row leaves low past the end, which is clamped to the last page; with no
    // pages the result is -1.
    return std::min(low * perRow, int(rects_.size()) - 1);
}

QPoint PageView::offset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

int PageView::currentPage() const
{
    if (rects_.empty())
        return -1;
    // goToPage sets the value to a page's top minus the margin, so adding the margin back finds
    // that same page.
    return firstPageAt(verticalScrollBar()->value() + margin);
}

void PageView::goToPage(int index)
{
    if (rects_.empty())
        return;
    // Out-of-range indexes go to the first or the last page.
    index = std::clamp(index, 0, int(rects_.size()) - 1);
    // The margin is left above and to the left of the page; the scroll bars clamp values below
    // their minimum.
    verticalScrollBar()->setValue(rects_[index].top() - margin);
    horizontalScrollBar()->setValue(rects_[index].left() - margin);
}

void PageView::showHit(const TextHit& hit)
{
    // The mark is kept even when its page has no rectangle, and in that case nothing is scrolled.
    mark_ = hit;
    const QRect page = pageRect(hit.at.page);
    if (page.isNull())
        return;
    // The hit's millimetre rectangle becomes content pixels relative to its page, with width and
    // height rounded up to at least one pixel.
    const QRect found(page.left() + int(hit.rect.x * scale_), page.top() + int(hit.rect.y * scale_),
                      std::max(1, int(std::ceil(hit.rect.width * scale_))),
                      std::max(1, int(std::ceil(hit.rect.height * scale_))));
    // The visible part of the content: the scroll offset and the viewport size.
    const QRect shown(offset(), viewport()->size());
    if (!shown.contains(found)) {
        // Bring the page's top into view, then the hit itself when it lies lower.
        goToPage(hit.at.page);
        const int bottom = verticalScrollBar()->value() + viewport()->height();
        // If the hit's bottom plus the margin lies below the view once the page's top is shown,
        // the hit is centred vertically instead.
        if (found.bottom() + margin > bottom)
            verticalScrollBar()->setValue(found.center().y() - viewport()->height() / 2);
        if (found.right() > horizontalScrollBar()->value() + viewport()->width())
            horizontalScrollBar()->setValue(found.center().x() - viewport()->width() / 2);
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
    // Holds only the pages of this paint.
    painted_.clear();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), desk);
    if (rects_.empty())
        return;

    const QPoint at = offset();
    // The event rectangle is in viewport coordinates; adding the offset gives content coordinates.
    const QRect dirty = event->rect().translated(at);
    // Starts at the first page whose row reaches the dirty top and stops once pages begin below
    // the dirty bottom.
    for (int i = firstPageAt(dirty.top()); i < int(rects_.size()) && rects_[i].top() <= dirty.bottom(); ++i) {
        const QRect page = rects_[i];
        // The three extra pixels cover the shadow; in a two-page row the other page may miss the
        // region.
        if (!page.adjusted(0, 0, 3, 3).intersects(dirty))
            continue;
        const QRect shown = page.translated(-at);
        // The shadow is drawn first and offset by 3, so the page then covers all of it but its
        // right and bottom edges.
        painter.fillRect(shown.translated(3, 3), Qt::black);
        painter.save();
        painter.translate(shown.topLeft());
        // Keeps whatever the page painter draws inside the page.
        painter.setClipRect(QRect(QPoint(0, 0), page.size()));
        PagePainter::paint(*pages_, i, painter, scale_);
        painter.restore();
        painted_.push_back(i);

        // The mark is drawn after the restore, in viewport coordinates, over the painted page.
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
    // A fit scale depends on the viewport size, so setZoom recomputes it and keeps the place in
    // the page.
    if (zoom_.fitMode() != PreviewZoom::Fit::None) {
        setZoom(zoom_);
    } else {
        const int page = currentPage();
        // With a fixed scale only the horizontal centring changes, so the vertical scroll value is
        // put back after relayout.
        const int top = verticalScrollBar()->value();
        relayout();
        if (page >= 0)
            verticalScrollBar()->setValue(top);
    }
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        goToPage(0);
        return;
    case Qt::Key_End:
        // With no pages this is -1, and goToPage does nothing.
        goToPage(int(rects_.size()) - 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PageView::scrollContentsBy(int, int)
{
    // The rectangles are in content coordinates and paintEvent reads the offset from the scroll
    // bars, so a repaint replaces moving the viewport's pixels.
    viewport()->update();
}

} // namespace report
