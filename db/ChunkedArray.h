#pragma once

#include "SlabPool.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace db {

// A growable array of plain values held in fixed blocks taken from a pool: growing never copies
// or moves what is held, so a large result fills its memory once. The pool owns the blocks.
template <class T, std::size_t BlockBits = 14>
class ChunkedArray {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << BlockBits;
    static_assert(kBlock * sizeof(T) <= SlabPool::kMaxBlock);

    explicit ChunkedArray(SlabPool& pool) : pool_(&pool) {}
    ChunkedArray(ChunkedArray&& other) noexcept
        : pool_(other.pool_), blocks_(std::move(other.blocks_)), tail_(std::exchange(other.tail_, nullptr)),
          tailEnd_(std::exchange(other.tailEnd_, nullptr))
    {
        other.blocks_.clear();
    }
    ChunkedArray& operator=(ChunkedArray&&) = delete;

    std::size_t size() const
    {
        return blocks_.size() * kBlock - static_cast<std::size_t>(tailEnd_ - tail_);
    }

    // Inline for the common case: the last block has room.
    void push_back(T value)
    {
        if (tail_ == tailEnd_) [[unlikely]]
            addBlock();
        *tail_++ = value;
    }

    T& operator[](std::size_t i) { return blocks_[i >> BlockBits][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> BlockBits][i & (kBlock - 1)]; }

    // Forgets the blocks; the pool gives their memory back.
    void clear()
    {
        blocks_.clear();
        blocks_.shrink_to_fit();
        tail_ = tailEnd_ = nullptr;
    }

    std::size_t bytes() const { return blocks_.capacity() * sizeof(T*); } // the blocks are the pool's

private:
    [[gnu::noinline]] void addBlock()
    {
        T* block = static_cast<T*>(pool_->take(kBlock * sizeof(T)));
        blocks_.push_back(block);
        tail_ = block;
        tailEnd_ = block + kBlock;
    }

    SlabPool* pool_;
    std::vector<T*> blocks_;
    T* tail_ = nullptr;    // where the next value goes
    T* tailEnd_ = nullptr; // the end of the last block
};

} // namespace db
