#pragma once

// The graphics array of a large drawing read on helper threads: each run of elements is copied
// out of the splitter's window and read by the next helper free into a run of its own, and the
// runs are added to the drawing on the reading thread in the document's order, a few behind
// the splitter. What the drawing gets, and the first fault and its place, are those of the
// runs read one after another on the reading thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "fault.h"

namespace quillex::file::detail {

class HelperReaders {
  public:
    HelperReaders(PieceReader& reader, std::size_t helpers);
    ~HelperReaders();
    HelperReaders(const HelperReaders&) = delete;
    HelperReaders& operator=(const HelperReaders&) = delete;

    // Hands a run over to the helpers, or reads it here once those before it are added where
    // it may not be read apart (then every run after it too).
    void elements(const Piece& piece);
    // Adds every run handed over to the drawing; throws the first fault among them, after
    // which nothing more is added.
    void drain();

  private:
    struct Slot {
        std::vector<char> bytes;
        Piece piece{};
        std::unique_ptr<RecordedRun> run;
        bool done = false;
    };

    // Starts the helpers, each with a recorder made as the graphics begin; false when none
    // could be started.
    bool start();
    void work(PieceReader& recorder);
    void replayNext();
    // Faults the room the graphics will fill in, a slice of each array at a time, as they fill.
    void faultInRoom(std::vector<std::span<const std::byte>> room);

    PieceReader& reader_;
    std::size_t wanted_;
    std::vector<std::unique_ptr<PieceReader>> recorders_;
    // This thread's, for a run no helper has taken when it is to be added: on a machine busy
    // with other work, helpers may wait long for a core.
    std::unique_ptr<PieceReader> ownRecorder_;
    std::vector<std::thread> threads_;  // the helpers, and the one faulting the room in
    std::vector<Slot> slots_;           // a ring: run n in slot n % size
    // Runs counted from the first: handed over, taken by a helper, added to the drawing.
    std::uint64_t handed_ = 0, taken_ = 0, replayed_ = 0;
    std::uint64_t bytes_ = 0;  // of the runs handed over
    bool here_ = false;        // runs are read on this thread from now on
    bool stop_ = false;
    std::atomic<bool> stopping_{false};  // stop_, for the thread faulting the room in
    std::mutex mutex_;
    std::condition_variable handedOver_, finished_;
};

}  // namespace quillex::file::detail
