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
constexpr std::size_t kHugePage = std::size_t(2) << 20;

void offerHugePages(char* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    (void)p;
    (void)bytes;
#endif
}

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
    if (size > kHugePage)
        offerHugePages(p, size);
    held_ += size;
    const std::size_t skip = (kAlign - reinterpret_cast<std::uintptr_t>(p) % kAlign) % kAlign;
    next_ = p + skip;
    left_ = size - skip;
}

void SlabPool::clear()
{
    slabs_.clear();
    slabs_.shrink_to_fit();
    held_ = 0;
    next_ = nullptr;
    left_ = 0;
}

std::size_t SlabPool::bytes() const
{
    return held_ + slabs_.capacity() * sizeof(char*);
}

} // namespace db
