/*
 * Every answer goes through the source's data set, so a missing source, a missing data set and a
 * closed query all read as no rows, no fields and current row 0.
 */
#include "GridData.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <algorithm>

namespace grid {

db::Query* GridData::query() const
{
    return source_ ? source_->dataSet() : nullptr;
}

bool GridData::active() const
{
    db::Query* q = query();
    return q && q->active();
}

int GridData::rowCount() const
{
    return active() ? query()->recordCount() : 0;
}

int GridData::shownRowCount() const
{
    return std::max(1, rowCount());
}

int GridData::currentRow() const
{
    // A negative current row from the query is read as 0.
    return active() ? std::max(0, query()->currentRow()) : 0;
}

db::Field* GridData::field(const QString& name) const
{
    return active() ? query()->findField(name.toStdString()) : nullptr;
}

QString GridData::text(int row, db::Field* field) const
{
    // Rows at or past rowCount() give empty text. This includes the blank row that shownRowCount()
    // adds for an empty query.
    if (!field || row >= rowCount())
        return {};
    if (row == query()->currentRow())
        return fromUtf8(field->asText());
    return fromUtf8(query()->textAt(row, *field));
}

bool GridData::canAppend() const
{
    db::Query* q = query();
    return q && q->active() && q->canModify() && source_->autoEdit();
}

Qt::Alignment GridData::alignment(const db::Field* field)
{
    return (field && field->rightAligned()) ? Qt::AlignRight : Qt::AlignLeft;
}

QString GridData::fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace grid
