#include "SlabPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace db {

namespace {

// The first slab holds a small result; each next one doubles, up to kLargest, which bounds what
// the last slab leaves unused.
constexpr std::size_t kFirst = std::size_t(2) << 20;
constexpr std::size_t kLargest = std::size_t(8) << 20;
// In a larger slab the pages are put in place a stretch at a time, ahead of use.
constexpr std::size_t kAhead = std::size_t(1) << 20;
constexpr std::uintptr_t kPage = 4096;

} // namespace

void SlabPool::Free::operator()(char* p) const { std::free(p); }

void SlabPool::addSlab(std::size_t bytes)
{
    std::size_t size = slabs_.empty() ? kFirst : std::min(held_, kLargest);
    if (size < bytes + kAlign)
        size = bytes + kAlign;
    std::unique_ptr<char, Free> slab(static_cast<char*>(std::malloc(size)));
    if (!slab)
        throw std::bad_alloc();
    char* p = slab.get();
    slabs_.push_back(std::move(slab));
    held_ += size;
    const std::size_t skip = (kAlign - reinterpret_cast<std::uintptr_t>(p) % kAlign) % kAlign;
    next_ = p + skip;
    left_ = size - skip;
    end_ = p + size;
    ready_ = size > kFirst ? next_ : end_; // a small result's slab fills page by page as it is used
}

// One call puts a stretch of pages in place, where filling them would fault once per page. Only
// a hint: where the system cannot, the pages come as they are touched.
void SlabPool::prepare()
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto from = reinterpret_cast<std::uintptr_t>(ready_) & ~(kPage - 1);
    const auto to = std::min((reinterpret_cast<std::uintptr_t>(next_) + kAhead + kPage - 1) & ~(kPage - 1),
                             reinterpret_cast<std::uintptr_t>(end_) & ~(kPage - 1));
    if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) {
        ready_ = std::max(reinterpret_cast<char*>(to), next_);
        return;
    }
#endif
    ready_ = end_; // nothing more to do for this slab
}

void SlabPool::clear()
{
    slabs_.clear();
    slabs_.shrink_to_fit();
    held_ = 0;
    next_ = nullptr;
    left_ = 0;
    ready_ = end_ = nullptr;
}

std::size_t SlabPool::bytes() const
{
    return held_ + slabs_.capacity() * sizeof(char*);
}

} // namespace db
