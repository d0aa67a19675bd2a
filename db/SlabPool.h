#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace db {

// Memory for a result's blocks, handed out from a few large slabs. A large result otherwise
// takes one page fault per 4 KiB as it fills; in a large slab the pages are put in place a
// stretch at a time just ahead of use. The slabs come from the heap like any other memory and
// are only given back all at once.
class SlabPool {
public:
    // `bytes` at most kMaxBlock; the block starts on a cache line and lives until clear().
    void* take(std::size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > left_) [[unlikely]]
            addSlab(bytes);
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        if (next_ > ready_) [[unlikely]]
            prepare();
        return p;
    }
    void clear();
    std::size_t bytes() const; // memory held

    static constexpr std::size_t kMaxBlock = std::size_t(1) << 20;
    static constexpr std::size_t kAlign = 64;

private:
    void addSlab(std::size_t bytes);
    void prepare(); // puts the pages up to next_ and a stretch beyond in place

    struct Free {
        void operator()(char* p) const;
    };
    std::vector<std::unique_ptr<char, Free>> slabs_;
    std::size_t held_ = 0; // bytes of every slab
    char* next_ = nullptr;
    std::size_t left_ = 0; // in the last slab
    char* ready_ = nullptr; // the last slab's pages are in place up to here
    char* end_ = nullptr;   // of the last slab
};

} // namespace db
