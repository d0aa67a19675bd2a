// The editing half of the query: a row changed or inserted in the buffer, written back to the
// table one row at a time, or deleted.
#include "Query.h"

#include "QueryImpl.h"

namespace db {

// Builds the row as the store last held it, as pairs of table column and stored value. It reads
// every offered field that has a table column and skips computed fields with an empty origin.
// updateRow and deleteRow receive it alongside the record number.
Provider::Values Query::Impl::expectedValues(std::uint32_t slot) const
{
    Provider::Values values;
    for (std::size_t i = 0; i < offered.size(); ++i)
        if (!origin[i].empty())
            values.emplace_back(origin[i], store.value(slot, static_cast<int>(i)));
    return values;
}

// Empties the edit buffer and its per-field change flags. Callers set the state themselves, always
// before calling this.
void Query::Impl::dropChange()
{
    buffer.clear();
    changed.clear();
    modified = false;
}

// The UpdateRecord notice goes out before modified is read, so a change made while handling it
// still counts. A changed row is then posted and an unchanged one cancelled, which leaves the
// query in Browse either way.
void Query::Impl::finishChange()
{
    if (state != QueryState::Edit && state != QueryState::Insert)
        return;
    notify(DataEvent::UpdateRecord);
    if (modified)
        postNow();
    else
        q.cancel();
}

void Query::Impl::postNow()
{
    // An Edit that changed nothing goes back to Browse without calling the provider.
    if (state == QueryState::Edit) {
        if (!modified) {
            state = QueryState::Browse;
            dropChange();
            notify(DataEvent::StateChange);
            return;
        }
        const std::uint32_t slot = order[cur];
        Provider::Values changes;
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (changed[i] && !origin[i].empty())
                changes.emplace_back(origin[i], buffer[i]);
        Provider& p = provider();
        const Provider::Values expected = expectedValues(slot);
        // The provider is called before the store or state is touched. If it throws, the query
        // stays in Edit with its buffer, and the store still holds the old values.
        callProvider([&] { p.updateRow(table, store.recno(slot), expected, changes); });
        // Every changed field is written locally, including computed ones that were not sent to
        // the provider.
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (changed[i])
                store.set(slot, static_cast<int>(i), buffer[i]);
        state = QueryState::Browse;
        dropChange();
        notify(DataEvent::StateChange);
        notify(DataEvent::RecordChange);
    } else if (state == QueryState::Insert) {
        Provider::Values values;
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (changed[i] && !origin[i].empty())
                values.emplace_back(origin[i], buffer[i]);
        Provider& p = provider();
        const std::uint32_t recno = callProvider([&] { return p.insertRow(table, values); });
        // addSlot fills every cell with NULL first. The loop then overwrites them all, and
        // untouched buffer entries (Value{}) become NULL through set.
        const std::uint32_t slot = store.addSlot(recno);
        for (std::size_t i = 0; i < offered.size(); ++i)
            store.set(slot, static_cast<int>(i), buffer[i]);
        // Appending in the next slot at the end keeps RowOrder unlisted.
        order.insert(static_cast<std::size_t>(insertPos), slot);
        cur = insertPos;
        state = QueryState::Browse;
        dropChange();
        // There is now at least one row, so neither end flag holds.
        eof = bof = false;
        notify(DataEvent::StateChange);
        notify(DataEvent::DataSetChange);
    }
}

bool Query::canModify() const
{
    return d->state != QueryState::Inactive && !d->table.empty();
}

bool Query::modified() const
{
    return (d->state == QueryState::Edit || d->state == QueryState::Insert) && d->modified;
}

// With no rows, edit falls through to insert. Otherwise the buffer starts as a copy of the current
// row with no field flagged as changed.
void Query::edit()
{
    if (d->state == QueryState::Edit || d->state == QueryState::Insert)
        return;
    d->ensureActive();
    if (!canModify())
        d->fail("Cannot modify a read-only dataset");
    if (d->order.empty()) {
        insert();
        return;
    }
    const std::uint32_t slot = d->order[d->cur];
    d->buffer.resize(d->offered.size());
    for (std::size_t i = 0; i < d->offered.size(); ++i)
        d->buffer[i] = d->store.value(slot, static_cast<int>(i));
    d->changed.assign(d->offered.size(), 0);
    d->modified = false;
    d->state = QueryState::Edit;
    d->notify(DataEvent::StateChange);
}

void Query::Impl::startNewRow(bool append)
{
    Impl& d = *this;
    d.ensureActive();
    if (d.table.empty())
        d.fail("Cannot modify a read-only dataset");
    // Any pending edit is posted or cancelled first, so a failed post throws before the new row
    // starts.
    d.finishChange();
    const int n = static_cast<int>(d.order.size());
    // With n = 5, append gives 5, insert at cur 2 gives 2, and insert at cur -1 gives 0. While in
    // Insert, count() adds one row and slotOf shifts later rows past insertPos.
    d.insertPos = append ? n : (d.cur < 0 ? 0 : std::min(d.cur, n));
    d.buffer.assign(d.offered.size(), Value{});
    d.changed.assign(d.offered.size(), 0);
    d.modified = false;
    d.state = QueryState::Insert;
    d.cur = d.insertPos;
    d.eof = d.bof = false;
    d.notify(DataEvent::StateChange);
    d.notify(DataEvent::DataSetChange);
}

void Query::insert() { d->startNewRow(false); }
void Query::append() { d->startNewRow(true); }

void Query::post()
{
    if (d->state != QueryState::Edit && d->state != QueryState::Insert)
        return;
    d->notify(DataEvent::UpdateRecord);
    d->postNow();
}

void Query::cancel()
{
    // From Edit, the cursor stays on the same row.
    if (d->state == QueryState::Edit) {
        d->state = QueryState::Browse;
        d->dropChange();
        d->notify(DataEvent::StateChange);
        d->notify(DataEvent::RecordChange);
    } else if (d->state == QueryState::Insert) {
        d->state = QueryState::Browse;
        d->dropChange();
        const int n = static_cast<int>(d->order.size());
        // The cursor returns to the row that held insertPos, clamped to the last row. An append
        // over 5 rows (insertPos 5) gives cur 4, and no rows gives -1.
        d->cur = n == 0 ? -1 : std::min(d->insertPos, n - 1);
        d->eof = n == 0;
        d->bof = n == 0;
        d->insertPos = -1;
        d->notify(DataEvent::StateChange);
        d->notify(DataEvent::DataSetChange);
    }
}

void Query::finishChange()
{
    d->finishChange();
}

void Query::remove()
{
    d->ensureActive();
    if (d->state == QueryState::Insert) {
        cancel(); // a new row not yet written only goes away
        return;
    }
    if (d->order.empty())
        d->fail("Cannot perform this operation on an empty dataset");
    // The current row must be valid whenever order is non-empty.
    const std::uint32_t slot = d->order[d->cur];
    Provider& p = d->provider();
    const Provider::Values expected = d->expectedValues(slot);
    callProvider([&] { p.deleteRow(d->table, d->store.recno(slot), expected); });
    const bool wasEditing = d->state == QueryState::Edit;
    d->state = QueryState::Browse;
    d->dropChange();
    // The slot's cells stay in the store; only the order forgets the row. Deleting row 4 of 5
    // leaves cur at 3.
    d->order.erase(static_cast<std::size_t>(d->cur));
    const int n = static_cast<int>(d->order.size());
    if (d->cur >= n)
        d->cur = n - 1;
    d->eof = n == 0;
    d->bof = n == 0;
    if (wasEditing)
        d->notify(DataEvent::StateChange);
    d->notify(DataEvent::DataSetChange);
}

} // namespace db
