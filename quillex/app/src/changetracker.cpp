#include "changetracker.h"

#include <algorithm>
#include <chrono>

namespace quillex::app {

namespace {

constexpr std::uint8_t kGone = engine::graphicflag::kFree | engine::graphicflag::kRemoved;

std::string drawingPath(engine::DrawingId d) {
    return "Drawing/" + std::to_string(d.value());
}

// The id of a graphic that is there, 0 for a free or removed record.
std::int32_t liveId(const engine::GraphicRecord& r) {
    return (r.flags & kGone) == 0 ? r.id.value() : 0;
}

std::vector<std::int32_t> blockIds(const engine::Drawing& d) {
    std::vector<std::int32_t> ids;
    for (const engine::Block& b : d.blocks()) ids.push_back(b.id.value());
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

ChangeTracker::Seen ChangeTracker::first(engine::Drawing& d) {
    Seen s{d.id(),
           d.revision(),
           d.title(),
           d.path(),
           d.children(engine::Container::topLevel()).size(),
           blockIds(d),
           d.layers().size(),
           d.records().size(),
           {}};
    return s;
}

automation::ObjectNaming::Changes ChangeTracker::look(engine::Application& app) {
    automation::ObjectNaming::Changes out;
    std::vector<Seen> now;
    now.reserve(app.drawingCount());
    for (std::size_t i = 0; i < app.drawingCount(); ++i) {
        engine::Drawing& d = app.drawingAt(i);
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.id == d.id(); });
        if (it == seen_.end()) {
            now.push_back(first(d));
            if (started_) out.added.push_back(drawingPath(d.id()));
            continue;
        }
        lookAt(d, *it, out);
        now.push_back(std::move(*it));
    }
    for (const Seen& s : seen_)
        if (std::none_of(now.begin(), now.end(), [&](const Seen& n) { return n.id == s.id; }))
            out.gone.emplace_back(drawingPath(s.id), "Drawing");
    if (started_ && now.size() != seen_.size()) out.properties.push_back({"Drawings", {"Count"}});
    // The entries moved out of seen_ above kept their ids, which is all the loop reads.
    seen_ = std::move(now);
    started_ = true;
    return out;
}

void ChangeTracker::lookAt(engine::Drawing& d, Seen& seen, automation::ObjectNaming::Changes& out) {
    if (d.revision() == seen.revision && d.title() == seen.title && d.path() == seen.path) return;
    // The edits under an open undo record are one batch, reported once it closes (or after a
    // while, should its client never close it).
    const auto now = std::chrono::steady_clock::now();
    if (d.undoRecordOpen()) {
        if (!seen.heldSince) seen.heldSince = now;
        if (now - *seen.heldSince < kLongestBatch) return;
    }
    seen.heldSince.reset();
    const std::string drawing = drawingPath(d.id());
    if (d.title() != seen.title || d.path() != seen.path) {
        out.properties.push_back({drawing, {"Title", "FullName"}});
        seen.title = d.title();
        seen.path = d.path();
    }
    if (d.revision() == seen.revision) return;
    seen.revision = d.revision();
    out.edited.emplace_back(drawing, d.revision());

    // A freed record no longer knows its id: the id seen before names it.
    std::vector<std::pair<std::int32_t, bool>> graphics;
    std::size_t count = 0;
    const auto graphic = [&](std::int32_t id, bool live) {
        if (++count <= kGraphicsPerLook) graphics.emplace_back(id, live);
    };
    // New records at the end cost their number; the records before are looked at again only
    // when the top level's count says that something came back or went.
    const auto records = d.records();
    // Ids are kept per record from a drawing's first edit on, so that a drawing only looked
    // at costs nothing; what the first edit took away cannot be named one by one.
    const bool tracked = seen.live.size() == seen.records;
    const std::size_t before = std::min(seen.records, records.size());
    if (!tracked) {
        seen.live.reserve(records.size());
        for (std::size_t i = 0; i < before; ++i) seen.live.push_back(liveId(records[i]));
    }
    seen.live.resize(before);
    std::size_t newAtTop = 0;
    for (std::size_t i = before; i < records.size(); ++i) {
        const std::int32_t id = liveId(records[i]);
        seen.live.push_back(id);
        if (id == 0) continue;
        graphic(id, true);
        if (records[i].parent == engine::kNone &&
            !(records[i].flags & engine::graphicflag::kInBlock))
            ++newAtTop;
    }
    seen.records = records.size();
    const std::size_t topLevel = d.children(engine::Container::topLevel()).size();
    if (tracked && topLevel != seen.topLevel + newAtTop) {
        for (std::size_t i = 0; i < before; ++i) {
            const std::int32_t id = liveId(records[i]);
            if (id == seen.live[i]) continue;
            if (seen.live[i] != 0) graphic(seen.live[i], false);
            if (id != 0) graphic(id, true);
            seen.live[i] = id;
        }
    }
    if (count <= kGraphicsPerLook) {
        for (const auto& [id, live] : graphics) {
            std::string path = drawing + "/Graphic/" + std::to_string(id);
            if (live)
                out.added.push_back(std::move(path));
            else
                out.gone.emplace_back(std::move(path), "Graphic");
        }
    }
    if (topLevel != seen.topLevel) out.properties.push_back({drawing + "/Graphics", {"Count"}});
    seen.topLevel = topLevel;

    // Layers are added, never taken out: they come at the end of the table.
    const std::size_t layers = d.layers().size();
    if (layers != seen.layers) {
        for (std::size_t i = seen.layers; i < layers; ++i)
            out.added.push_back(drawing + "/Layer/" + std::to_string(i));
        out.properties.push_back({drawing + "/Layers", {"Count"}});
        seen.layers = layers;
    }

    std::vector<std::int32_t> blocks = blockIds(d);
    if (blocks != seen.blocks) {
        for (std::int32_t b : blocks)
            if (!std::binary_search(seen.blocks.begin(), seen.blocks.end(), b))
                out.added.push_back(drawing + "/Block/" + std::to_string(b));
        for (std::int32_t b : seen.blocks)
            if (!std::binary_search(blocks.begin(), blocks.end(), b))
                out.gone.emplace_back(drawing + "/Block/" + std::to_string(b), "Block");
        out.properties.push_back({drawing + "/Blocks", {"Count"}});
        seen.blocks = std::move(blocks);
    }
}

}  // namespace quillex::app
