#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace db {

// A growable array of plain values held in fixed blocks: growing never copies or moves what is
// held, so a large result fills its memory once.
template <class T, std::size_t BlockBits = 14>
class ChunkedArray {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << BlockBits;

    std::size_t size() const { return size_; }

    void push_back(T value)
    {
        if ((size_ & (kBlock - 1)) == 0 && size_ / kBlock == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
        blocks_[size_ >> BlockBits][size_ & (kBlock - 1)] = value;
        ++size_;
    }

    T& operator[](std::size_t i) { return blocks_[i >> BlockBits][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> BlockBits][i & (kBlock - 1)]; }

    void clear()
    {
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
    }

    std::size_t bytes() const
    {
        return blocks_.size() * kBlock * sizeof(T) + blocks_.capacity() * sizeof(std::unique_ptr<T[]>);
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

} // namespace db
