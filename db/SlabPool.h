#pragma once

#include <cstddef>
#include <vector>

namespace db {

// Memory for a result's blocks, handed out from a few large slabs and given back all at once.
// A small result's first slab comes from the heap and is touched page by page. The larger slabs
// of a large result are mapped on huge-page boundaries and offered as huge pages: filling a
// million rows then takes a fault per 2 MiB instead of one per 4 KiB page, which on a virtual
// machine (where each first touch of a page may cost the host a fault too) is most of the cost
// of holding the result.
class SlabPool {
public:
    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;
    ~SlabPool() { clear(); }

    // `bytes` at most kMaxBlock; the block starts on a cache line and lives until clear().
    void* take(std::size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > left_) [[unlikely]]
            addSlab(bytes);
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        return p;
    }
    void clear();
    std::size_t bytes() const; // memory held

    static constexpr std::size_t kMaxBlock = std::size_t(1) << 20;
    static constexpr std::size_t kAlign = 64;

private:
    struct Slab {
        char* base;
        std::size_t size;
        bool mapped; // from mmap, else from the heap
    };
    void addSlab(std::size_t bytes);
    static void release(const Slab& slab);

    std::vector<Slab> slabs_;
    std::size_t held_ = 0; // bytes of every slab
    char* next_ = nullptr;
    std::size_t left_ = 0; // in the last slab
};

} // namespace db
