#pragma once

class QPainter;

namespace report {

class PreparedReport;

// The one drawing function of the report: the preview, printing and the tests all paint through it.
class PagePainter {
public:
    // Paints page `index` with its top-left corner at the painter's origin, white paper included,
    // at `pixelsPerMm` (screen 100 %: 96 / 25.4; a printer: its own resolution). The total page
    // count is filled in here. Layout font names reach Qt as they stand; the program installs
    // Qt's global font substitutions for the Windows faces at start-up, and Qt falls back to an
    // installed face with the glyphs for anything else, so Chinese text shows.
    static void paint(const PreparedReport& pages, int index, QPainter& painter, double pixelsPerMm);
};

} // namespace report
