// The huge-page advice covers exactly the whole huge pages inside an array, never a byte
// outside it (advice beyond the array would change pages other data lives in).

#include <gtest/gtest.h>

#include "quillex/engine/hugepages.h"

namespace {

using quillex::engine::kHugePage;
using quillex::engine::wholeHugePages;

TEST(HugePages, AdviceCoversTheWholeHugePagesInsideTheArrayOnly) {
    constexpr std::uintptr_t M = std::uintptr_t{1} << 20;
    static_assert(kHugePage == 2 * M);
    const struct {
        const char* name;
        std::uintptr_t begin;
        std::size_t bytes;
        std::uintptr_t first, last;  // 0, 0: no advice
    } cases[] = {
        {"inside one huge page", 2 * M + 4096, 8192, 0, 0},
        {"across a boundary, no whole page", 1 * M, 2 * M, 0, 0},
        {"empty", 2 * M, 0, 0, 0},
        {"aligned at both ends", 2 * M, 4 * M, 2 * M, 6 * M},
        {"unaligned at both ends", 2 * M + 1, 6 * M, 4 * M, 8 * M},
        {"ending on a boundary", 1 * M, 3 * M, 2 * M, 4 * M},
    };
    for (const auto& c : cases) {
        const auto span = wholeHugePages(c.begin, c.bytes);
        if (c.first == c.last) {
            EXPECT_LE(span.last, span.first) << c.name;
            continue;
        }
        EXPECT_EQ(span.first, c.first) << c.name;
        EXPECT_EQ(span.last, c.last) << c.name;
    }
}

TEST(HugePages, ReservingKeepsTheContentsAndMakesRoom) {
    std::vector<double> v{1.0, 2.0};
    quillex::engine::reserveHuge(v, 3 * kHugePage / sizeof(double));
    EXPECT_GE(v.capacity(), 3 * kHugePage / sizeof(double));
    EXPECT_EQ(v, (std::vector<double>{1.0, 2.0}));
}

}  // namespace
