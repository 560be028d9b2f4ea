// The drawing's undo records: what each keeps of the graphics and layers it touched, and
// putting that back and taking it out again.

#include "quillex/engine/drawing.h"

#include <algorithm>
#include <cstdint>

#include "quillex/engine/error.h"
#include "quillex/engine/pickindex.h"

namespace quillex::engine {

namespace {

// Tells the entries that can be handled in batches: plain removals from the top level, where one
// pass over topLevel_ can serve many of them.
bool topLevelRemoval(const UndoRecord::Entry& e) {
    return e.removal && !e.geometry && !e.properties && e.parent.isNone();
}
}  // namespace

UndoId Drawing::openUndoRecord(std::string caption) {
    // What was undone can no longer be redone once new changes are being recorded. Done first, so
    // the new record joins a list already rid of undone ones.
    discardRedo();
    undoRecords_.push_back(UndoRecord{UndoId{nextUndoId_++}, std::move(caption), {}, false, false});
    return undoRecords_.back().id;
}

// The pointer leads into undoRecords_, so it must not be kept across opening or discarding
// records.
UndoRecord* Drawing::findUndo(UndoId id) noexcept {
    for (UndoRecord& r : undoRecords_)
        if (r.id == id) return &r;
    return nullptr;
}

UndoRecord& Drawing::openRecord(UndoId id) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    return *r;
}

const UndoRecord* Drawing::undoRecord(UndoId id) const noexcept {
    return const_cast<Drawing*>(this)->findUndo(id);
}

// Records g as an addition: an entry with neither removal, geometry nor properties, which undo
// takes out and redo puts back.
void Drawing::addToUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    // A graphic this record already mentions in some way gets no addition entry.
    if (!r->recorded.insert(records_[g].id).second) return;
    r->entries.push_back({records_[g].id, GraphicId{}, 0});
}

void Drawing::removeUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    setSelected(g, false);
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, true};
    // Fills in the parent and position, so it has to come before the entry is copied into the
    // record. The graphic is flagged as removed but not freed, which is what lets undo put it
    // back.
    takeOut(e);
    r->recorded.insert(e.graphic);
    r->entries.push_back(e);
    ++revision_;
    modified_ = true;
}

// To be called before the change, as it keeps the values of this moment. Nothing is filtered out:
// two calls for one graphic give two entries, and undo, going from the last to the first, ends at
// the oldest values.
void Drawing::keepPropertiesUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, false, graphicProperties(g)};
    e.style = styleIndex(g);
    const GraphicExtra& x = *extra(g);  // made by graphicProperties
    e.textStyle = x.textStyle;
    e.textFormat = x.textFormat;
    r->recorded.insert(e.graphic);
    r->entries.push_back(std::move(e));
}

// Like keepPropertiesUnderUndoRecord, to be called before the change, but for the shape: vertices,
// curve, block reference and text measures.
void Drawing::keepGeometryUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, false};
    e.geometry = geometryOf(g);
    r->recorded.insert(e.graphic);
    r->entries.push_back(std::move(e));
}

void Drawing::keepLayerUnderUndoRecord(UndoId id, Index layer) {
    UndoRecord& r = openRecord(id);
    if (layer >= layers_.size()) throw EngineError("the layer is not in the drawing");
    // Kept at the first call alone, so a later call does not replace it with a current layer
    // changed in between.
    if (!r.currentLayer) r.currentLayer = currentLayer_;
    // The first state kept is the one to return to; a later one would already hold changes made
    // under this record.
    for (const UndoRecord::LayerEntry& kept : r.layers)
        if (kept.layer == layer) return;
    r.layers.push_back({layer, layers_[layer]});
}

// Exchanges kept and present layers, so the same call serves undo and redo: after it, the record
// holds what the drawing had before.
void Drawing::swapLayers(UndoRecord& r) {
    for (UndoRecord::LayerEntry& e : r.layers) {
        // Not through replaceLayer: the entry was valid when kept and its name is its own.
        Layer now = layers_[e.layer];
        layers_.replace(e.layer, std::move(e.before));
        e.before = std::move(now);
    }
    if (r.currentLayer) std::swap(*r.currentLayer, currentLayer_);
}

bool Drawing::layersUnchanged(const UndoRecord& r) const {
    return (!r.currentLayer || *r.currentLayer == currentLayer_) &&
           std::all_of(r.layers.begin(), r.layers.end(), [&](const UndoRecord::LayerEntry& e) {
               return e.before == layers_[e.layer];
           });
}

// Removes all selected top-level graphics in one pass. With A B C D E and B and D selected, A C E
// remain, and the reversed entries read D at 3, B at 1. Undo goes from the last entry, so B
// returns to 1 and then D to 3.
std::size_t Drawing::removeSelectedUnderUndoRecord(UndoId id) {
    UndoRecord& r = openRecord(id);
    const std::size_t first = r.entries.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < topLevel_.size(); ++i) {
        const Index g = topLevel_[i];
        if (!records_[g].selected()) {
            // kept is at most i, so this write does not reach elements still to be read.
            topLevel_[kept++] = g;
            continue;
        }
        setSelected(g, false);
        pickIndex_->touch(g);
        setSubtreeFlag(g, graphicflag::kRemoved, true);
        r.recorded.insert(records_[g].id);
        r.entries.push_back({records_[g].id, GraphicId{}, static_cast<std::uint32_t>(i), true});
    }
    topLevel_.resize(kept);
    // As if taken out one by one from the last: each at the position it had.
    std::reverse(r.entries.begin() + static_cast<std::ptrdiff_t>(first), r.entries.end());
    const std::size_t removed = r.entries.size() - first;
    if (removed > 0) {
        ++revision_;
        modified_ = true;
    }
    return removed;
}

// Gives the first index of the unbroken run of top-level removals ending at k, or k + 1, an empty
// run, when entry k is not one.
std::size_t Drawing::removalRunStart(std::span<const UndoRecord::Entry> entries, std::size_t k) {
    std::size_t from = k + 1;
    while (from > 0 && topLevelRemoval(entries[from - 1])) --from;
    return from;
}

// The counterpart for going forward: the index just past the run that starts at k, or k itself
// when entry k does not belong to one.
std::size_t Drawing::removalRunEnd(std::span<const UndoRecord::Entry> entries, std::size_t k) {
    std::size_t to = k;
    while (to < entries.size() && topLevelRemoval(entries[to])) ++to;
    return to;
}

// Puts a whole run back in one merge, where single insertions would shift the rest of the list
// each time. All checks come before the first change, so on false the caller can still go entry by
// entry. The run must not be empty.
bool Drawing::putBackRun(std::span<const UndoRecord::Entry> run) {
    // Put back last first; one pass holds when each goes after the one before it.
    std::vector<Index> back;
    back.reserve(run.size());
    for (std::size_t i = run.size(); i-- > 0;) {
        const Index g = findAny(run[i].graphic);
        if (g == kNone || !(records_[g].flags & graphicflag::kRemoved)) return false;
        // Positions have to fall strictly from the first entry to the last, which makes back,
        // filled from the end, rise.
        if (i + 1 < run.size() && run[i].position <= run[i + 1].position) return false;
        back.push_back(g);
    }
    const std::size_t total = topLevel_.size() + back.size();
    // The first entry has the highest position. If it fits, all the others do, and the merge below
    // uses up both lists exactly.
    if (run.front().position >= total) return false;
    std::vector<Index> merged;
    merged.reserve(total);
    std::size_t next = 0, survivor = 0;
    for (std::size_t at = 0; at < total; ++at) {
        // Entries D at 3 and B at 1 with A C E in the list: slot 0 takes A, 1 takes B, 2 takes C,
        // 3 takes D and 4 takes E.
        if (next < back.size() && run[run.size() - 1 - next].position == at)
            merged.push_back(back[next++]);
        else
            merged.push_back(topLevel_[survivor++]);
    }
    topLevel_ = std::move(merged);
    for (const Index g : back) {
        setSubtreeFlag(g, graphicflag::kRemoved, false);
        // Before changed(), which looks for the top-level graphic and must find g itself.
        records_[g].parent = kNone;
        changed(g);
    }
    return true;
}

// Takes a run out again in one pass and notes the positions anew. Like putBackRun it changes
// nothing until all checks have passed, so false leaves the entries to be done singly.
bool Drawing::takeOutRun(std::span<UndoRecord::Entry> run) {
    // One by one in order, each would be taken from where it is now when they lie last first.
    std::unordered_map<Index, std::size_t> runOf;
    runOf.reserve(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Index g = find(run[i].graphic);
        // A graphic listed twice fails at emplace, as it could not be taken out a second time.
        if (g == kNone || records_[g].parent != kNone ||
            (records_[g].flags & graphicflag::kInBlock) || !runOf.emplace(g, i).second)
            return false;
    }
    std::vector<std::uint32_t> position(run.size(), 0);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < topLevel_.size(); ++i)
        if (const auto it = runOf.find(topLevel_[i]); it != runOf.end()) {
            position[it->second] = static_cast<std::uint32_t>(i);
            ++seen;
        }
    // Some graphic of the run was not found in topLevel_, so its position is not known.
    if (seen != run.size()) return false;
    // With falling positions, taking one out does not shift those that follow, so places found in
    // the full list hold. Rising ones would not: after the graphic at 1 has gone, the one at 3
    // lies at 2.
    for (std::size_t i = 1; i < run.size(); ++i)
        if (position[i] >= position[i - 1]) return false;
    std::erase_if(topLevel_, [&](Index g) { return runOf.contains(g); });
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Index g = find(run[i].graphic);
        run[i].position = position[i];
        pickIndex_->touch(g);
        setSubtreeFlag(g, graphicflag::kRemoved, true);
    }
    return true;
}

UndoRecord::Entry::Geometry Drawing::geometryOf(Index g) const {
    UndoRecord::Entry::Geometry geometry;
    const GraphicRecord& r = records_[g];
    geometry.vertices.assign(positions_.begin() + r.firstVertex,
                             positions_.begin() + r.firstVertex + r.vertexCount);
    if (const Curve* c = curve(g)) geometry.curve = *c;
    if (const BlockReference* ref = reference(g)) geometry.reference = *ref;
    if (const GraphicExtra* e = extra(g)) {
        geometry.rotation = e->rotation;
        geometry.textHeight = e->textHeight;
        geometry.textFormat = e->textFormat;
    }
    return geometry;
}

// Exchanges kept and present shape, so undo and redo share it. The present one has to be copied
// first, before positions_ is overwritten.
void Drawing::swapGeometry(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return;
    UndoRecord::Entry::Geometry now = geometryOf(g);
    const GraphicRecord& r = records_[g];
    // The smaller of the two counts keeps both the read and the write in range: with 4 vertices
    // kept and 3 present, 3 are written.
    const std::size_t n = std::min<std::size_t>(r.vertexCount, e.geometry->vertices.size());
    std::copy_n(e.geometry->vertices.begin(), n, positions_.begin() + r.firstVertex);
    // A curve, and likewise a reference, is written back if the graphic still has one; it is not
    // created anew.
    if (e.geometry->curve && curve(g)) setCurve(g, *e.geometry->curve);
    if (e.geometry->reference && reference(g)) references_[g] = *e.geometry->reference;
    if (extra(g)) {
        GraphicExtra& x = ensureExtra(g);
        x.rotation = e.geometry->rotation;
        x.textHeight = e.geometry->textHeight;
        x.textFormat = e.geometry->textFormat;
    }
    e.geometry = std::move(now);
    changed(g);
}

// Closes the record, after which undo may use it. A record whose kept properties and layers all
// equal the present ones is dropped, so undo does not spend a step on nothing.
void Drawing::closeUndoRecord(UndoId id) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    r->closed = true;
    // A record that holds nothing at all is not dropped here: all_of is true for an empty list,
    // and this test keeps that from counting as unchanged.
    const bool kept = !r->entries.empty() || !r->layers.empty() || r->currentLayer;
    const bool unchanged =
        kept && layersUnchanged(*r) &&
        std::all_of(r->entries.begin(), r->entries.end(), [&](auto& e) {
            const Index g = find(e.graphic);
            // An addition, removal or geometry entry has no properties and so keeps the record.
            // The call to graphicProperties also has to precede the use of extra(g), which it
            // makes sure exists.
            return e.properties && g != kNone && *e.properties == graphicProperties(g) &&
                   e.style == styleIndex(g) && e.textStyle == extra(g)->textStyle &&
                   e.textFormat == extra(g)->textFormat;
        });
    if (unchanged) std::erase_if(undoRecords_, [id](const UndoRecord& u) { return u.id == id; });
}

bool Drawing::undoRecordOpen() const noexcept {
    return std::any_of(undoRecords_.begin(), undoRecords_.end(),
                       [](const UndoRecord& r) { return !r.closed; });
}

// Exchanges kept and present properties, so the next step in the other direction finds what this
// one replaced. Returns kNone for a graphic no longer in the drawing, which step() then does not
// regenerate.
Index Drawing::swapProperties(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return kNone;
    std::swap(*e.properties, graphicProperties(g));
    GraphicExtra& x = ensureExtra(g);
    std::swap(e.textStyle, x.textStyle);
    std::swap(e.textFormat, x.textFormat);
    const std::uint32_t style = styleIndex(g);
    // The present index is read first, since setStyleIndex overwrites it. Going through that call
    // also covers a styleOf_ not yet made.
    setStyleIndex(g, e.style);
    e.style = style;
    changed(g);
    return g;
}

// Notes parent and position for putBack, then detaches g and flags its subtree. The parent is kept
// by id, which unlike an index still names the same graphic later.
void Drawing::takeOut(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return;
    const GraphicRecord& r = records_[g];
    e.parent = r.parent == kNone ? GraphicId{} : records_[r.parent].id;
    const bool top = r.parent == kNone;
    if (top) pickIndex_->touch(g);
    e.position = detach(g);
    setSubtreeFlag(g, graphicflag::kRemoved, true);
    // A parent is changed by losing a child. For a top-level graphic the revision is left to the
    // caller: removeUnderUndoRecord raises it itself, undo and redo through stepsDone.
    if (!top) changed(records_[g].parent);
}

void Drawing::putBack(const UndoRecord::Entry& e) {
    const Index g = findAny(e.graphic);
    // A graphic that has been freed, or is not out at present, is left alone, so it cannot be
    // attached twice.
    if (g == kNone || !(records_[g].flags & graphicflag::kRemoved)) return;
    Container where = Container::topLevel();
    if (!e.parent.isNone()) {
        const Index p = find(e.parent);
        if (p == kNone) return;  // its parent is gone: it stays out
        where = Container::graphic(p);
    }
    setSubtreeFlag(g, graphicflag::kRemoved, false);
    attach(g, where, e.position);
    // After attach, so that the search for the top-level graphic goes by the new parent.
    changed(g);
}

// Geometry and properties are exchanged whatever the direction. For the rest, a removal going back
// or an addition going again means putting in, and the other two cases mean taking out.
void Drawing::step(UndoRecord::Entry& e, Direction direction, std::vector<GraphicId>& rebuild) {
    if (e.geometry) {
        swapGeometry(e);
    } else if (e.properties) {
        // Collected and not regenerated at once: a handler may call back into the drawing, which
        // must not happen while the entries are being gone through.
        if (swapProperties(e) != kNone) rebuild.push_back(e.graphic);
    } else if (e.removal == (direction == Direction::Back)) {
        putBack(e);  // a removal undone, or an addition done again
    } else {
        takeOut(e);
    }
}

void Drawing::stepsDone(std::int32_t done, const std::vector<GraphicId>& rebuild) {
    if (done > 0) {
        ++revision_;
        modified_ = true;
    }
    // Last, when records and redo stack are in their final state and a handler may do as it likes
    // with them.
    regenerateAll(rebuild);
}

// Undoes up to count records from the newest, passing over open and already undone ones, and
// returns how many it did, which is fewer when they run out. Within a record the entries go from
// last to first, as later ones build on earlier ones.
std::int32_t Drawing::undo(std::int32_t count) {
    if (count < 0) throw EngineError("the count must not be negative");
    std::int32_t done = 0;
    std::vector<GraphicId> rebuild;
    for (std::size_t i = undoRecords_.size(); i-- > 0 && done < count;) {
        UndoRecord& rec = undoRecords_[i];
        if (!rec.closed || rec.undone) continue;
        // Entries from here on are done singly. Without this mark, a long run that failed would be
        // searched and tried again at each of its entries.
        std::size_t runTried = rec.entries.size();  // a run's end that could not go at once
        for (std::size_t k = rec.entries.size(); k-- > 0;) {
            UndoRecord::Entry& e = rec.entries[k];
            if (const std::size_t from = k < runTried ? removalRunStart(rec.entries, k) : k + 1;
                from + kBatchRun <= k + 1) {
                if (putBackRun(std::span(rec.entries).subspan(from, k + 1 - from))) {
                    // The loop's own k-- moves on to the entry before the run: for a run from 4 to
                    // 9, k becomes 4 and the next pass handles 3.
                    k = from;
                    continue;
                }
                runTried = from;
            }
            step(e, Direction::Back, rebuild);
        }
        swapLayers(rec);
        rec.undone = true;
        // The last undone lies on top, so redo takes the records up again in their original order.
        redoStack_.push_back(rec.id);
        ++done;
    }
    stepsDone(done, rebuild);
    return done;
}

// Mirrors undo: records from the top of the redo stack, entries from first to last, and runs of
// removals taken out in one go.
std::int32_t Drawing::redo(std::int32_t count) {
    if (count < 0) throw EngineError("the count must not be negative");
    std::int32_t done = 0;
    std::vector<GraphicId> rebuild;
    while (done < count && !redoStack_.empty()) {
        UndoRecord* rec = findUndo(redoStack_.back());
        redoStack_.pop_back();
        // The id's record has been discarded; it is passed over and does not count towards count.
        if (!rec) continue;
        std::size_t runTried = 0;  // a run's end that could not go at once
        for (std::size_t k = 0; k < rec->entries.size(); ++k) {
            UndoRecord::Entry& e = rec->entries[k];
            if (const std::size_t to = k >= runTried ? removalRunEnd(rec->entries, k) : k;
                k + kBatchRun <= to) {
                if (takeOutRun(std::span(rec->entries).subspan(k, to - k))) {
                    // The loop's ++k then goes to the first entry after the run.
                    k = to - 1;
                    continue;
                }
                // Until k reaches this index, to equals k above, so the run's entries are done
                // singly and not tried as a run again.
                runTried = to;
            }
            step(e, Direction::Again, rebuild);
        }
        swapLayers(*rec);
        rec->undone = false;
        ++done;
    }
    stepsDone(done, rebuild);
    return done;
}

bool Drawing::canUndo() const noexcept {
    return std::any_of(undoRecords_.begin(), undoRecords_.end(),
                       [](const UndoRecord& r) { return r.closed && !r.undone; });
}

// Gives up the undone records for good. Their graphics that are out of the drawing are freed here,
// as no record could bring them back.
void Drawing::discardRedo() {
    for (const UndoId id : redoStack_) {
        UndoRecord* rec = findUndo(id);
        if (!rec) continue;
        for (const auto& e : rec->entries) {
            const Index g = findAny(e.graphic);
            // An undone addition is out and flagged, so it is freed; an undone removal is back in
            // the drawing, without the flag, and must stay.
            if (g != kNone && (records_[g].flags & graphicflag::kRemoved)) freeSubtree(g);
        }
        rec->entries.clear();
        rec->recorded.clear();
    }
    if (!redoStack_.empty())
        std::erase_if(undoRecords_, [](const UndoRecord& r) { return r.undone; });
    redoStack_.clear();
}

}  // namespace quillex::engine
