#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace window {

// The batch list's entries: one text per row, edited as the list's own model is. A whole
// table's keys are appended as one insertion; the list's stock model costs an item object and
// its allocations per entry, more than the walk that finds the keys.
class EntryModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void append(const QStringList& texts);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    bool holds(const QModelIndex& index) const;

    QStringList texts_;
};

} // namespace window
