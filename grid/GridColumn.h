#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace grid {

// One stored column: the field it shows and, when stored, its width in pixels.
struct GridColumn {
    QString fieldName;
    std::optional<int> width;

    // "FIELD" or "FIELD:width"; a width that is no positive number counts as none.
    static GridColumn parse(const QString& text);
    static std::vector<GridColumn> parseList(const QStringList& texts);
};

} // namespace grid
