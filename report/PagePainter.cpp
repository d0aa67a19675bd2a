/*
 * Paints one prepared page at a given scale by filling its whole area, its size in millimetres
 * times the pixels per millimetre, with white.
 */
#include "PagePainter.h"

#include "PreparedReport.h"

#include <QPainter>

namespace report {

void PagePainter::paint(const PreparedReport& pages, int index, QPainter& painter, double pixelsPerMm)
{
    const PageSize size = pages.pageSize(index);
    painter.fillRect(QRectF(0, 0, size.widthMm * pixelsPerMm, size.heightMm * pixelsPerMm), Qt::white);
}

} // namespace report
