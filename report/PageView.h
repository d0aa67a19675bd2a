#pragma once

#include "PreparedReport.h"
#include "PreviewZoom.h"

#include <QAbstractScrollArea>

#include <optional>
#include <vector>

namespace report {

// The preview's pages, one below the other (two side by side at "Two pages"), on a grey desk.
// Only the pages that meet the viewport are painted, so a report of many thousands of pages
// opens, scrolls and turns as quickly as one of a single page.
class PageView : public QAbstractScrollArea {
    Q_OBJECT

public:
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

    QRect pageRect(int index) const;   // in content coordinates, at the current scale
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
    int firstPageAt(int contentY) const; // the first page whose row reaches down to contentY
    QPoint offset() const;

    const PreparedReport* pages_ = nullptr;
    PreviewZoom zoom_;
    double scale_ = 96 / 25.4;
    double widestMm_ = 0;  // the widest and the tallest page, for the fits
    double tallestMm_ = 0;
    std::vector<QRect> rects_; // each page's place at the current scale
    QSize content_;
    std::optional<TextHit> mark_;
    std::vector<int> painted_;
};

} // namespace report
