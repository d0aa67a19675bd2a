#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

// The slots of a result in the order shown. A freshly read result shows slot i as row i, so no
// list is kept until a row is inserted before the end or removed.
class RowOrder {
public:
    std::size_t size() const { return listed_ ? slots_.size() : count_; }
    bool empty() const { return size() == 0; }
    std::uint32_t operator[](std::size_t row) const
    {
        return listed_ ? slots_[row] : static_cast<std::uint32_t>(row);
    }

    void assignIdentity(std::size_t count); // row i shows slot i
    void clear();
    void insert(std::size_t row, std::uint32_t slot);
    void erase(std::size_t row);
    std::size_t bytes() const { return slots_.capacity() * sizeof(std::uint32_t); }

private:
    void list(); // writes the identity out

    bool listed_ = false;
    std::size_t count_ = 0; // rows while not listed
    std::vector<std::uint32_t> slots_;
};

} // namespace db
