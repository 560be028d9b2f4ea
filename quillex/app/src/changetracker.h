#pragma once

// What changed in the host's drawings between two looks, as the change signals of the
// running object report it: drawings, graphics and blocks that came and went, the properties
// that follow from that, and one entry per drawing edited.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/remote/running.h"
#include "quillex/engine/application.h"

namespace quillex::app {

class ChangeTracker {
  public:
    // Graphics that came or went reported one by one in one look at most; a larger batch is
    // told by the drawing's edited entry and its Graphics' Count alone.
    static constexpr std::size_t kGraphicsPerLook = 1000;
    // How long the edits under an open undo record wait for it to close.
    static constexpr std::chrono::seconds kLongestBatch{2};

    // The changes since the last look. The first look only takes note of what there is.
    automation::ObjectNaming::Changes look(engine::Application& app);

  private:
    struct Seen {
        engine::DrawingId id;
        std::uint64_t revision = 0;
        std::string title, path;
        std::size_t topLevel = 0;
        std::vector<std::int32_t> blocks;
        std::size_t layers = 0;
        std::size_t records = 0;  // the drawing's graphic records at the last look
        // Per record, once the drawing was edited: its graphic's id while it is there, or 0.
        std::vector<std::int32_t> live;
        std::optional<std::chrono::steady_clock::time_point> heldSince;  // an undo record open
    };
    void lookAt(engine::Drawing& d, Seen& seen, automation::ObjectNaming::Changes& out);
    static Seen first(engine::Drawing& d);

    bool started_ = false;
    std::vector<Seen> seen_;
};

}  // namespace quillex::app
