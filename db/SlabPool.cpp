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

// size bytes (a multiple of kHugePage) on a huge-page boundary, offered as huge pages; null when
// the system maps nothing. The hint may be refused: the pages then come 4 KiB at a time.
char* mapHuge(std::size_t size)
{
#if defined(__linux__)
    void* m = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    const auto aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    // The unaligned ends go back at once.
    if (aligned > start)
        ::munmap(m, aligned - start);
    if (const std::size_t after = kHugePage - (aligned - start))
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
    char* p = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return p;
#else
    (void)size;
    return nullptr;
#endif
}

} // namespace

void SlabPool::release(const Slab& s)
{
#if defined(__linux__)
    if (s.mapped) {
        ::munmap(s.base, s.size);
        return;
    }
#endif
    std::free(s.base);
}

void SlabPool::addSlab(std::size_t bytes)
{
    std::size_t size = slabs_.empty() ? kFirst : std::min(held_, kLargest);
    if (size < bytes + kAlign)
        size = bytes + kAlign;
    Slab slab{nullptr, size, false};
    if (!slabs_.empty()) {
        slab.size = (size + kHugePage - 1) & ~(kHugePage - 1);
        slab.base = mapHuge(slab.size);
        slab.mapped = slab.base != nullptr;
    }
    if (!slab.base) {
        slab.size = size;
        slab.base = static_cast<char*>(std::malloc(size));
        if (!slab.base)
            throw std::bad_alloc();
    }
    try {
        slabs_.push_back(slab);
    } catch (...) {
        release(slab);
        throw;
    }
    held_ += slab.size;
    const std::size_t skip = (kAlign - reinterpret_cast<std::uintptr_t>(slab.base) % kAlign) % kAlign;
    next_ = slab.base + skip;
    left_ = slab.size - skip;
}

void SlabPool::clear()
{
    for (const Slab& s : slabs_)
        release(s);
    slabs_.clear();
    slabs_.shrink_to_fit();
    held_ = 0;
    next_ = nullptr;
    left_ = 0;
}

std::size_t SlabPool::bytes() const
{
    return held_ + slabs_.capacity() * sizeof(Slab);
}

} // namespace db
