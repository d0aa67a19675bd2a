/*
 * Keeps the entries in one flat string list, shown as a single column of rows. Every change is
 * bracketed by the model's begin and end notifications, so attached views stay in step.
 */
#include "EntryModel.h"

namespace window {

void EntryModel::append(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    // For example, 3 entries plus 2 appended announce rows 3 to 4.
    beginInsertRows({}, int(texts_.size()), int(texts_.size() + texts.size() - 1));
    texts_.append(texts);
    endInsertRows();
}

// The combo box asks with the invalid index when nothing is current, as it may: no warning.
bool EntryModel::holds(const QModelIndex& index) const
{
    // A valid index made by this model never has a negative row, so only the upper bound is
    // checked.
    return index.isValid() && index.model() == this && index.column() == 0 && index.row() < texts_.size();
}

int EntryModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for a row's children, and a flat list has none.
    return parent.isValid() ? 0 : int(texts_.size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const
{
    if (!holds(index))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return texts_.at(index.row());
    return {};
}

bool EntryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Any other role is refused and leaves the text unchanged.
    if (!holds(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    texts_[index.row()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags EntryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool EntryModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the size appends, and the new rows start as empty texts.
    if (parent.isValid() || count < 1 || row < 0 || row > texts_.size())
        return false;
    beginInsertRows({}, row, row + count - 1);
    texts_.insert(row, count, QString());
    endInsertRows();
    return true;
}

bool EntryModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // For example, with 5 entries, removing 2 at row 3 passes because 3+2=5, but removing 2 at row
    // 4 fails.
    if (parent.isValid() || count < 1 || row < 0 || row + count > texts_.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    texts_.remove(row, count);
    endRemoveRows();
    return true;
}

} // namespace window
