#pragma once

// Passes over a large drawing split across threads: a redraw that must look at every graphic
// (the first one of a view) reads the drawing's arrays on several cores at once. Nothing
// writes the drawing meanwhile: the calling thread, which owns it, waits for the pass.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quillex::render {

// The threads a pass over n items is worth: one per hundred thousand items, up to the cores
// there are (at most 8: the machine is shared with whatever else runs).
inline std::size_t threadsFor(std::size_t n) {
    const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return std::clamp<std::size_t>(n / 100'000, 1, cores);
}

// Runs job(c) for every chunk c in [0, chunks) on up to `threads` threads, the calling one
// among them, each taking the next chunk none has taken: a thread the machine holds up takes
// fewer, and the others do not wait for its share. The first exception a job throws (running
// out of memory, say) ends the handing out of chunks and is rethrown here once every thread
// has finished.
template <class Job>
void inChunks(std::size_t chunks, std::size_t threads, Job&& job) {
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (std::size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;)
                job(c);
        } catch (...) {
            next.store(chunks, std::memory_order_relaxed);
            const std::lock_guard lock(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads);
        for (std::size_t t = 1; t < std::min(threads, chunks); ++t) helpers.emplace_back(work);
    } catch (const std::exception&) {
        // The threads there are do it all.
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace quillex::render
