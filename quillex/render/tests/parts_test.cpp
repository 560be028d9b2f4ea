// Passes split across threads: every chunk runs once, and a job's failure reaches the caller
// after every thread has stopped, instead of ending the process.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

#include "parts.h"

namespace quillex::render {
namespace {

TEST(InChunks, RunsEveryChunkOnceWhateverTheThreads) {
    for (const std::size_t threads : {1u, 2u, 8u, 64u}) {
        std::vector<std::atomic<int>> runs(1000);
        inChunks(runs.size(), threads, [&](std::size_t c) { ++runs[c]; });
        for (std::size_t c = 0; c < runs.size(); ++c)
            ASSERT_EQ(runs[c].load(), 1) << "chunk " << c << " with " << threads << " threads";
    }
}

TEST(InChunks, AFailingJobIsRethrownAfterTheOthersStop) {
    for (const std::size_t failing : {0u, 7u, 999u}) {
        std::atomic<int> running{0};
        std::atomic<int> started{0};
        EXPECT_THROW(inChunks(1000, 8,
                              [&](std::size_t c) {
                                  ++running;
                                  ++started;
                                  if (c == failing) {
                                      --running;
                                      throw std::bad_alloc();
                                  }
                                  --running;
                              }),
                     std::bad_alloc)
            << "chunk " << failing;
        EXPECT_EQ(running.load(), 0) << "a job still ran after the call returned";
        EXPECT_GE(started.load(), 1);
    }
}

}  // namespace
}  // namespace quillex::render
