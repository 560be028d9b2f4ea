/*
 * Passes runs of graphics through a ring of slots between the reading thread and its helpers.
 * elements() fills a slot, work() claims and records it, and replayNext() adds the oldest run to
 * the drawing, which frees its slot. The mutex guards the handed and taken counts and the done
 * flags, while the replayed count belongs to the reading thread alone. After the last run the
 * caller must call drain(), since destruction drops whatever has not been added.
 */
#include "helpers.h"

#include <simdjson.h>

#include <system_error>

#include "quillex/engine/hugepages.h"

namespace quillex::file::detail {

HelperReaders::HelperReaders(PieceReader& reader, std::size_t helpers)
    : reader_(reader), wanted_(helpers) {}

HelperReaders::~HelperReaders() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, or a helper that has just found nothing to do could miss the wake
        // and never be joined.
        stop_ = true;
    }
    stopping_.store(true, std::memory_order_relaxed);
    handedOver_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool HelperReaders::start() {
    // The slots are made on the first call, so later calls only report its outcome.
    if (!slots_.empty()) return !recorders_.empty();
    // A run for each helper to read and two more waiting to be added: what the helpers hold
    // comes on top of the drawing while it is read.
    slots_.resize(wanted_ + 2);
    // Reserved so that keeping a recorder cannot throw once its thread is already using it.
    recorders_.reserve(wanted_);
    threads_.reserve(wanted_ + 1);
    try {
        ownRecorder_ = reader_.recorder();
        threads_.emplace_back([this, room = reader_.roomAhead()] { faultInRoom(room); });
        for (std::size_t i = 0; i < wanted_; ++i) {
            std::unique_ptr<PieceReader> recorder = reader_.recorder();
            threads_.emplace_back([this, r = recorder.get()] { work(*r); });
            // Kept only after its thread has started, so a recorder here means a running helper.
            recorders_.push_back(std::move(recorder));
        }
    } catch (const std::system_error&) {
        // The helpers there are do it all.
    }
    return !recorders_.empty();
}

void HelperReaders::faultInRoom(std::vector<std::span<const std::byte>> room) {
    // The reading thread fills every array from its start at once: keep ahead of it in each.
    constexpr std::size_t kSlices = 64;
    for (std::size_t slice = 0; slice < kSlices; ++slice)
        for (const std::span<const std::byte> r : room) {
            // Tested at every slice, so the destructor waits for one slice at most.
            if (stopping_.load(std::memory_order_relaxed)) return;
            // Neighbouring slices meet exactly: of 100 bytes, slice 0 is empty, as 100 / 64 is 1
            // only for its end at byte 1, and slice 63 ends at 100.
            const std::size_t begin = r.size() * slice / kSlices;
            const std::size_t end = r.size() * (slice + 1) / kSlices;
            engine::faultIn(r.data() + begin, end - begin);
        }
}

void HelperReaders::elements(const Piece& piece) {
    if (!here_ && (!reader_.mayRecord(bytes_, piece.size) || !start())) here_ = true;
    if (here_) {
        // Runs already handed over come earlier in the document, so they must be added first.
        drain();
        reader_.graphics(piece);
        return;
    }
    bytes_ += piece.size;
    // The ring is full: with 3 helpers and 5 slots, run 5 needs slot 0, so run 0 is added first.
    if (handed_ - replayed_ == slots_.size()) replayNext();
    Slot& slot = slots_[handed_ % slots_.size()];
    // The piece lies in the splitter's window, which moves on, so it is copied with the padding
    // simdjson may read past its end. No lock is needed until handed_ grows.
    slot.bytes.assign(piece.data, piece.data + piece.size + simdjson::SIMDJSON_PADDING);
    slot.piece = {slot.bytes.data(), piece.size, slot.bytes.size(), piece.offset};
    {
        const std::lock_guard lock(mutex_);
        slot.done = false;
        ++handed_;
    }
    handedOver_.notify_one();
}

void HelperReaders::drain() {
    while (replayed_ < handed_) replayNext();
}

void HelperReaders::replayNext() {
    Slot& slot = slots_[replayed_ % slots_.size()];
    bool here = false;
    {
        std::unique_lock lock(mutex_);
        // No helper has claimed this run, so this thread does, and records it outside the lock.
        if (!slot.done && taken_ == replayed_) {
            ++taken_;
            here = true;
        } else {
            finished_.wait(lock, [&] { return slot.done; });
        }
    }
    if (here) ownRecorder_->record(slot.piece, slot.run);
    ++replayed_;
    try {
        reader_.replay(*slot.run);
    } catch (...) {
        // The read ends here: nothing after the fault is added.
        replayed_ = handed_;
        throw;
    }
}

void HelperReaders::work(PieceReader& recorder) {
    std::unique_lock lock(mutex_);
    for (;;) {
        handedOver_.wait(lock, [&] { return stop_ || taken_ < handed_; });
        if (stop_) return;
        Slot& slot = slots_[taken_++ % slots_.size()];
        // The slot is this helper's until done is set, so recording needs no lock.
        lock.unlock();
        recorder.record(slot.piece, slot.run);
        lock.lock();
        slot.done = true;
        finished_.notify_all();
    }
}

}  // namespace quillex::file::detail
