#pragma once

// Large arrays that a load, an index build or a sort fills at once are asked for in huge pages
// where the system offers them: a million entries then cost a few dozen page faults, not tens of
// thousands. The advice covers only the whole huge pages inside the array.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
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

// Faults the pages of [data, data + bytes) in, writable, without writing a byte, so that the
// thread that fills them later (at the same time, even) finds them there: the cost of making
// pages, in huge pages compacting memory for them, then falls on the thread calling this.
// Where the system cannot, nothing happens.
inline void faultIn(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    if (bytes > 0) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// An allocator whose vectors grow without writing the new elements of types with nothing to
// initialise, for arrays that several threads fill right after: each thread then touches the
// pages it fills for the first time itself, instead of the one that grew the array touching
// them all (at a few hundred MB/s in some virtual machines).
template <class T>
struct LeftUnwritten : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = LeftUnwritten<U>;
    };
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using FilledLater = std::vector<T, LeftUnwritten<T>>;

// Reserves room for n elements and advises huge pages for the room's whole huge pages.
template <class T, class Allocator>
void reserveHuge(std::vector<T, Allocator>& v, std::size_t n) {
    v.reserve(n);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace quillex::engine
