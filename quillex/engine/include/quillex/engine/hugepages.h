#pragma once

// Large arrays that a load, an index build or a sort fills at once are asked for in huge pages
// where the system offers them: a million entries then cost a few dozen page faults, not tens of
// thousands. The advice covers only the whole huge pages inside the array.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillex::engine {

inline constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// The whole huge pages inside [begin, begin + bytes): none when first >= last.
struct HugePageSpan {
    std::uintptr_t first, last;
};
constexpr HugePageSpan wholeHugePages(std::uintptr_t begin, std::size_t bytes) {
    return {(begin + kHugePage - 1) & ~(kHugePage - 1), (begin + bytes) & ~(kHugePage - 1)};
}

// Advises huge pages for the whole huge pages inside [data, data + bytes).
inline void adviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const HugePageSpan span = wholeHugePages(reinterpret_cast<std::uintptr_t>(data), bytes);
    if (span.last > span.first)
        ::madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Reserves room for n elements and advises huge pages for the room's whole huge pages.
template <class T>
void reserveHuge(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace quillex::engine
