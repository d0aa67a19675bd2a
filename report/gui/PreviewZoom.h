#pragma once

#include <QString>
#include <QStringList>

namespace report {

// The preview's zoom: a percentage, or a fit to the window's width, to one whole page or to two
// pages side by side. The program keeps one for the whole run; a new run starts at 100 %.
class PreviewZoom {
public:
    enum class Fit { None, PageWidth, WholePage, TwoPages };

    PreviewZoom() = default;
    static PreviewZoom percent(int percent) { return PreviewZoom(percent, Fit::None); }
    static PreviewZoom fit(Fit fit) { return PreviewZoom(100, fit); }

    Fit fitMode() const { return fit_; }
    int percentage() const { return percent_; } // meaningful when fitMode() is None

    // The text of the zoom button and of its menu entry: "100%", "Page width", ...
    QString text() const;
    // The zoom menu's ten choices, in their order.
    static const QList<PreviewZoom>& choices();

    friend bool operator==(const PreviewZoom&, const PreviewZoom&) = default;

private:
    PreviewZoom(int percent, Fit fit) : percent_(percent), fit_(fit) {}

    int percent_ = 100;
    Fit fit_ = Fit::None;
};

} // namespace report
