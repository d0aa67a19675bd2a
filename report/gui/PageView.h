#pragma once

#include "PreviewZoom.h"
#include "report/core/PreparedReport.h"

#include <QAbstractScrollArea>

#include <optional>
#include <vector>

namespace report {

// The preview's pages, one below the other (two side by side at "Two pages"), on a grey desk.
// Only the pages that meet the viewport are painted, so a report of many thousands of pages
// opens, scrolls and turns as quickly as one of a single page. Places below the top are 64-bit:
// millions of pages run past an int, and the scroll bars, which are int, then move in steps of
// several pixels.
class PageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // A page's place in content coordinates, at the current scale; right() and bottom() are
    // the last pixel's, as QRect's.
    struct Place {
        int x = 0;
        qint64 y = 0;
        int w = 0, h = 0;
        int left() const { return x; }
        qint64 top() const { return y; }
        int width() const { return w; }
        int height() const { return h; }
        int right() const { return x + w - 1; }
        qint64 bottom() const { return y + h - 1; }
    };

    explicit PageView(QWidget* parent = nullptr);

    // Shows `pages` (not owned; nullptr for none) from the first page, scrolled to its top left.
    void setPages(const PreparedReport* pages);
    void setZoom(const PreviewZoom& zoom);
    PreviewZoom zoom() const { return zoom_; }
    double pixelsPerMm() const { return scale_; } // the scale in effect

    int currentPage() const; // the page at the top of the view; -1 with no page
    void goToPage(int index); // scrolled to the page's top left corner

    // Marks a found text and brings its page into view.
    void showHit(const TextHit& hit);
    void clearMark();
    const std::optional<TextHit>& mark() const { return mark_; }

    Place pageRect(int index) const; // a null place for a bad index
    const std::vector<int>& pagesPainted() const { return painted_; } // by the last paint

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    double scaleFor(const PreviewZoom& zoom) const;
    int columns() const;
    int firstPageAt(qint64 contentY) const; // the first page whose row reaches down to contentY
    qint64 contentY() const;                // the content row at the top of the viewport
    void scrollToY(qint64 y);

    const PreparedReport* pages_ = nullptr;
    PreviewZoom zoom_;
    double scale_ = 96 / 25.4;
    double widestMm_ = 0;  // the widest and the tallest page, for the fits
    double tallestMm_ = 0;
    std::vector<Place> rects_; // each page's place at the current scale
    int contentWidth_ = 0;
    qint64 contentHeight_ = 0;
    qint64 unit_ = 1;          // content pixels per step of the vertical scroll bar
    std::optional<TextHit> mark_;
    std::vector<int> painted_;
};

} // namespace report
