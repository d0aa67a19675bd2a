#pragma once

#include "report/core/PreparedReport.h"

#include <QFont>

class QPaintDevice;

namespace report {

// The Qt font of a drawing style at a scale. The family name is used as the layout gives it:
// the program installs Qt's font substitutions for the Windows faces at start-up, and Qt falls
// back to an installed face holding the glyphs for anything else, so Chinese text shows.
class PageFont {
public:
    static QFont font(const DrawStyle& style, double pixelsPerMm, const QPaintDevice& device);
};

} // namespace report
