// Passes split across threads: every chunk runs once, a job waiting for the chunks before it
// sees them done, and a job's failure reaches the caller after every thread has stopped,
// instead of ending the process or leaving a thread waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

#include "quillex/engine/parts.h"

namespace quillex::engine {
namespace {

// Chunks run once each; a job waiting for the chunks before it sees them done, however the
// chunks fall to the threads.
TEST(InChunks, RunsEveryChunkOnceAndWaitsForThoseBefore) {
    for (const std::size_t threads : {1u, 2u, 8u, 64u}) {
        constexpr std::size_t kChunks = 1000, kWaiting = 900;
        std::vector<std::atomic<int>> runs(kChunks);
        std::atomic<int> sawUnfinished{0};
        inChunks(kChunks, threads, [&](std::size_t c, std::size_t thread, auto wait) {
            EXPECT_LT(thread, threads);
            if (c >= kWaiting) {
                EXPECT_TRUE(wait(kWaiting));
                for (std::size_t b = 0; b < kWaiting; ++b) sawUnfinished += runs[b] != 1;
            }
            ++runs[c];
        });
        for (std::size_t c = 0; c < kChunks; ++c)
            ASSERT_EQ(runs[c].load(), 1) << "chunk " << c << " with " << threads << " threads";
        EXPECT_EQ(sawUnfinished.load(), 0) << threads << " threads";
    }
}

// A failing job ends the pass wherever the others are: running, or waiting for chunks before
// theirs; the failure is rethrown once no job runs.
TEST(InChunks, AFailureIsRethrownAfterTheOthersStop) {
    struct Case {
        std::size_t failing;  // the chunk that throws
        std::size_t waitingFrom;
    };
    const Case cases[] = {{0, 1000}, {7, 1000}, {999, 1000}, {7, 500}, {700, 500}};
    for (const Case& k : cases) {
        std::atomic<int> running{0};
        std::atomic<int> started{0};
        EXPECT_THROW(inChunks(1000, 8,
                              [&](std::size_t c, std::size_t, auto wait) {
                                  ++running;
                                  ++started;
                                  if (c >= k.waitingFrom) wait(k.waitingFrom);
                                  if (c == k.failing) {
                                      --running;
                                      throw std::bad_alloc();
                                  }
                                  --running;
                              }),
                     std::bad_alloc)
            << "chunk " << k.failing;
        EXPECT_EQ(running.load(), 0) << "a job still ran after the call returned";
        EXPECT_GE(started.load(), 1);
    }
}

// The user's cap lowers the threads a pass takes, never raises them past the cores (or the
// environment's cap), and taken away leaves what there was.
TEST(ThreadCap, TheUsersCapLowersButNeverRaises) {
    const std::size_t limit = threadCap();
    const struct { std::size_t user, expected; } cases[] = {{1, 1}, {limit + 5, limit}, {0, limit}};
    for (const auto& c : cases) {
        setUserThreadCap(c.user);
        EXPECT_EQ(threadCap(), c.expected) << c.user;
        EXPECT_EQ(threadsFor(100'000'000), c.expected) << c.user;
        EXPECT_EQ(threadsFor(50'000), 1u) << "small passes stay on one thread";
    }
    setUserThreadCap(0);
}

}  // namespace
}  // namespace quillex::engine
