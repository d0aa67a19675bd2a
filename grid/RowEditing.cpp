/*
 * Carries out the grid's row commands on its query. Each command checks the query, finishes or
 * closes the cell editor through the host, and holds a GridData::Busy guard around its query
 * calls. It then ends by having the host follow the current row.
 */
#include "RowEditing.h"

#include "GridData.h"

#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <algorithm>

namespace grid {

void RowEditing::moveRow(RowMove how, int amount)
{
    db::Query* q = data_.query();
    if (!q || !q->active())
        return;
    // The typing is stored before the editor closes, so it belongs to the row finished below.
    host_.commitData();
    host_.closeEditor();
    GridData::Busy busy(data_);
    int count = q->recordCount();
    if (count == 0) {
        host_.followCurrentRow();
        return;
    }
    int current = q->currentRow();
    // For example, By with amount -1 from row 5 gives 4, while To takes amount as the row itself.
    int target = how == RowMove::To ? amount : current + amount;

    if (q->state() == db::QueryState::Insert && !q->modified()) {
        // An unchanged new row goes away when the cursor leaves it; an appended one stays put
        // when asked to go further down.
        const bool appended = current == count - 1;
        // For example, an appended new row 9 of 10 asked down by 1 gets target 10 > 9, so it stays
        // put.
        if (target > current && appended) {
            host_.followCurrentRow();
            return;
        }
        q->cancel();
        // Cancelling removes the new row, so later rows shift up. A target of 6 from a new row at
        // 4 becomes 5.
        if (target > current)
            --target;
        count = q->recordCount();
        if (count > 0 && q->currentRow() != std::clamp(target, 0, count - 1))
            q->moveTo(std::clamp(target, 0, count - 1));
        host_.followCurrentRow();
        return;
    }

    // Finishing the change may change the row count and the current row, so both are read again.
    q->finishChange();
    count = q->recordCount();
    current = q->currentRow();
    if (how != RowMove::To)
        target = current + amount;
    // This applies only on the last row when asked past it. Without append permission the cursor
    // stays where it is.
    if (how == RowMove::ByAppending && target > count - 1 && current == count - 1) {
        if (data_.canAppend())
            q->append();
        host_.followCurrentRow();
        return;
    }
    if (count > 0) {
        // For example, a move by +5 from row 8 of 10 is held at row 9.
        target = std::clamp(target, 0, count - 1);
        if (target != current)
            q->moveTo(target);
    }
    host_.followCurrentRow();
}

void RowEditing::insertRow()
{
    if (!data_.canAppend())
        return;
    host_.commitData();
    host_.closeEditor();
    GridData::Busy busy(data_);
    data_.query()->insert(); // the query finishes the pending row first
    host_.followCurrentRow();
}

bool RowEditing::canDelete() const
{
    db::Query* q = data_.query();
    return q && q->active() && q->recordCount() > 0 && q->canModify();
}

void RowEditing::deleteRow()
{
    host_.closeEditor();
    GridData::Busy busy(data_);
    // An edited row's unwritten changes go with it, or stay with the row when the deletion is
    // refused.
    data_.query()->remove();
    host_.followCurrentRow();
}

void RowEditing::cancelRow()
{
    host_.closeEditor();
    db::Query* q = data_.query();
    if (q && q->active() && q->state() != db::QueryState::Browse) {
        GridData::Busy busy(data_);
        q->cancel();
        host_.followCurrentRow();
    }
}

bool RowEditing::beginChange(db::Field* field, const std::string& text)
{
    db::Query* q = data_.query();
    if (!q || !q->active() || !field || !field->canModify() || !field->fits(text))
        return false;
    if (q->state() == db::QueryState::Browse) {
        if (!data_.source()->autoEdit())
            return false;
        GridData::Busy busy(data_);
        q->edit(); // on a query with no rows this inserts a row
        host_.followCurrentRow();
    }
    return true;
}

bool RowEditing::dropUnchangedNewRow()
{
    db::Query* q = data_.query();
    // Anything but an active query's unchanged insert returns false, and then even the editor is
    // left open.
    if (!q || !q->active() || q->state() != db::QueryState::Insert || q->modified())
        return false;
    host_.closeEditor();
    GridData::Busy busy(data_);
    q->cancel();
    host_.followCurrentRow();
    return true;
}

} // namespace grid
