#pragma once

// Passes over a large drawing split across threads: a redraw that must look at every graphic
// (the first one of a view), or the boxes a pick index is sorted from, read the drawing's
// arrays on several cores at once. Nothing writes the drawing meanwhile: the calling thread,
// which owns it, waits for the pass.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillex::engine {

namespace detail {
// The cores there are, at most 8 (the machine is shared with whatever else runs), or fewer
// where the environment's QUILLEX_THREADS says so.
inline std::size_t threadLimit() {
    static const std::size_t limit = [] {
        std::size_t n = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
        if (const char* v = std::getenv("QUILLEX_THREADS"); v != nullptr && *v != '\0') {
            char* end = nullptr;
            const unsigned long asked = std::strtoul(v, &end, 10);
            if (*end == '\0' && asked >= 1) n = std::min<std::size_t>(n, asked);
        }
        return n;
    }();
    return limit;
}
inline std::atomic<std::size_t> userThreadCap{0};  // 0: none
}  // namespace detail

// The most threads a pass takes: the limit above, or the user's cap where it is lower.
inline std::size_t threadCap() {
    const std::size_t user = detail::userThreadCap.load(std::memory_order_relaxed);
    return user == 0 ? detail::threadLimit() : std::min(user, detail::threadLimit());
}
// The user's cap on the threads of a pass; 0 takes it away.
inline void setUserThreadCap(std::size_t n) {
    detail::userThreadCap.store(n, std::memory_order_relaxed);
}

// The threads a pass over n items is worth: one per hundred thousand items, up to the cap.
inline std::size_t threadsFor(std::size_t n) {
    return std::clamp<std::size_t>(n / 100'000, 1, threadCap());
}

namespace detail {

// What the threads of one inChunks call share.
template <class Job>
class ChunkPass {
  public:
    ChunkPass(std::size_t chunks, Job& job)
        : chunks_(chunks), job_(job), finished_(std::make_unique<std::atomic<bool>[]>(chunks)) {}

    // Runs the chunks no thread has taken yet, one after another, on thread t.
    void work(std::size_t t) {
        for (std::size_t c; !failing_.load(std::memory_order_relaxed) &&
                            (c = next_.fetch_add(1, std::memory_order_relaxed)) < chunks_;)
            run(c, t);
    }

    // Waits until chunks [0, n) have finished (true) or a job has failed (false).
    bool until(std::size_t n) {
        n = std::min(n, chunks_);
        for (std::size_t done = 0;;) {
            const std::uint32_t seen = progress_.load(std::memory_order_acquire);
            while (done < n && finished_[done].load(std::memory_order_acquire)) ++done;
            if (done == n) return true;
            if (failing_.load(std::memory_order_relaxed)) return false;
            progress_.wait(seen, std::memory_order_acquire);
        }
    }

    void fail(std::exception_ptr e) {
        next_.store(chunks_, std::memory_order_relaxed);
        failing_.store(true, std::memory_order_relaxed);
        {
            const std::lock_guard lock(failedLock_);
            if (!failed_) failed_ = std::move(e);
        }
        progress_.fetch_add(1, std::memory_order_release);
        progress_.notify_all();
    }

    std::exception_ptr failed() const { return failed_; }

  private:
    void run(std::size_t c, std::size_t t) {
        try {
            job_(c, t, [this](std::size_t n) { return until(n); });
            finished_[c].store(true, std::memory_order_release);
            progress_.fetch_add(1, std::memory_order_release);
            progress_.notify_all();
        } catch (...) {
            fail(std::current_exception());
        }
    }

    const std::size_t chunks_;
    Job& job_;
    std::atomic<std::size_t> next_{0};
    const std::unique_ptr<std::atomic<bool>[]> finished_;
    std::atomic<std::uint32_t> progress_{0};  // bumped as chunks finish or fail, for waiting
    std::atomic<bool> failing_{false};
    std::mutex failedLock_;
    std::exception_ptr failed_;
};

}  // namespace detail

// Runs job(c, t, wait) for every chunk c in [0, chunks) on up to `threads` threads, the
// calling one among them; t in [0, threads) names the thread, for scratch space of its own.
// Chunks are handed out in order, each to the next thread free: a thread the machine holds up
// takes fewer, and the others do not wait for its share. A job may wait(n) for chunks [0, n),
// which are all handed out before it, to finish (true), or for a job to fail (false). The
// first exception a job throws, running out of memory say, ends the handing out of chunks and
// is rethrown here once every thread has finished.
template <class Job>
void inChunks(std::size_t chunks, std::size_t threads, Job&& job) {
    detail::ChunkPass<Job> pass(chunks, job);
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads);
        for (std::size_t t = 1; t < std::min(threads, chunks); ++t)
            helpers.emplace_back([&pass, t] { pass.work(t); });
    } catch (const std::exception&) {
        // The threads there are do it all.
    }
    pass.work(0);
    for (std::thread& t : helpers) t.join();
    if (pass.failed()) std::rethrow_exception(pass.failed());
}

// A pass over n items in ranges of kRange (rangesIn(n) of them), one range a chunk:
// f(r, first, last) for range r, items [first, last), on the threads n items are worth.
inline constexpr std::size_t kRange = 65536;
inline std::size_t rangesIn(std::size_t n) {
    return (n + kRange - 1) / kRange;
}
template <class F>
void inRanges(std::size_t n, F&& f) {
    inChunks(rangesIn(n), threadsFor(n), [&](std::size_t r, std::size_t, auto) {
        f(r, r * kRange, std::min(n, (r + 1) * kRange));
    });
}

}  // namespace quillex::engine
