/*
 * Turns stored column texts into GridColumn values, one per text and in the same order, splitting
 * each at its first colon into a trimmed field name and an optional width.
 */
#include "GridColumn.h"

namespace grid {

GridColumn GridColumn::parse(const QString& text)
{
    GridColumn column;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    column.fieldName = (colon < 0 ? text : text.left(colon)).trimmed();
    if (colon >= 0) {
        bool ok = false;
        const int width = text.mid(colon + 1).trimmed().toInt(&ok);
        // "A:0", "A:-5" and "A:wide" leave the width empty, while "A: 80 " gives 80.
        if (ok && width > 0)
            column.width = width;
    }
    return column;
}

std::vector<GridColumn> GridColumn::parseList(const QStringList& texts)
{
    std::vector<GridColumn> columns;
    columns.reserve(texts.size());
    for (const QString& text : texts)
        columns.push_back(parse(text));
    return columns;
}

} // namespace grid
