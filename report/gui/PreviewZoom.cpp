/*
 * Turns a zoom into its button and menu text, and holds the fixed list of menu choices.
 */
#include "PreviewZoom.h"

#include <QCoreApplication>

namespace report {

QString PreviewZoom::text() const
{
    switch (fit_) {
    case Fit::PageWidth:
        return QCoreApplication::translate("PreviewZoom", "Page width");
    case Fit::WholePage:
        return QCoreApplication::translate("PreviewZoom", "Whole page");
    case Fit::TwoPages:
        return QCoreApplication::translate("PreviewZoom", "Two pages");
    case Fit::None:
        break;
    }
    // Only Fit::None reaches this line, giving e.g. "75%".
    return QStringLiteral("%1%").arg(percent_);
}

const QList<PreviewZoom>& PreviewZoom::choices()
{
    // Built once at first use: seven percentages from large to small, then the three fits.
    static const QList<PreviewZoom> all{
        percent(200), percent(150), percent(100), percent(75), percent(50), percent(25), percent(10),
        fit(Fit::PageWidth), fit(Fit::WholePage), fit(Fit::TwoPages)};
    return all;
}

} // namespace report
