/*
 * Keeps the row-to-slot map lazily. While unlisted, only count_ is held and row i shows slot i.
 * list() writes that identity into slots_ before any insert inside the rows or any erase. After
 * that, slots_ alone gives the size.
 */
#include "RowOrder.h"

namespace db {

void RowOrder::assignIdentity(std::size_t count)
{
    clear();
    count_ = count;
}

void RowOrder::clear()
{
    listed_ = false;
    count_ = 0;
    slots_ = {};
}

void RowOrder::insert(std::size_t row, std::uint32_t slot)
{
    // A row added at the end in the next slot keeps the identity.
    if (!listed_ && row == count_ && slot == count_) {
        ++count_;
        return;
    }
    list();
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(row), slot);
}

void RowOrder::erase(std::size_t row)
{
    list();
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(row));
}

void RowOrder::list()
{
    if (listed_)
        return;
    slots_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i)
        slots_[i] = static_cast<std::uint32_t>(i);
    listed_ = true;
    count_ = 0;
}

} // namespace db
