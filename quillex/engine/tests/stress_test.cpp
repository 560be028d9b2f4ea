/*
 * Drives a Drawing through 20000 random edits and compares it with a simple model kept beside it.
 * `ids` lists graphics the test made and `shadow` holds their expected vertices; steps that need
 * an existing graphic look its Index up afresh from an id. The record structure is checked every
 * 2000 steps and at the end, and then the vertices of the surviving graphics are compared with the
 * model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"

using namespace quillex::engine;

namespace {

// The structure a drawing must keep whatever was done to it.
void checkInvariants(const Drawing& d) {
    const auto records = d.records();
    std::size_t live = 0;
    std::vector<std::pair<Index, Index>> ranges;
    for (Index g = 0; g < records.size(); ++g) {
        const GraphicRecord& r = records[g];
        if (r.flags & graphicflag::kFree) continue;
        ++live;
        // Looking the id up must lead back to this very slot, so two live records sharing an id
        // would fail here.
        ASSERT_EQ(d.findAny(r.id), g) << "id " << r.id;
        const std::uint32_t capacity = d.vertexCapacity(g);
        ASSERT_LE(r.vertexCount, capacity);
        // The sum is taken in size_t because a 32-bit sum could wrap round and pass the check.
        ASSERT_LE(std::size_t(r.firstVertex) + capacity, d.vertexPositions().size());
        // Ranges are half-open and cover the capacity, not just the vertices in use, so room
        // reserved for growth may not be shared either. Empty ones are left out: sorted after {0,
        // 10}, an empty {5, 5} would look like an overlap.
        if (capacity > 0) ranges.push_back({r.firstVertex, r.firstVertex + capacity});
        for (const Index c : d.children(Container::graphic(g))) {
            ASSERT_EQ(records[c].parent, g);
            ASSERT_FALSE(records[c].flags & graphicflag::kFree);
        }
    }
    ASSERT_EQ(live, d.graphicCount() + 0) << "live records";
    std::sort(ranges.begin(), ranges.end());
    // After sorting it is enough to compare neighbours: {0, 4} and {4, 9} pass, {0, 4} and {3, 9}
    // do not.
    for (std::size_t i = 1; i < ranges.size(); ++i)
        ASSERT_LE(ranges[i - 1].second, ranges[i].first) << "vertex ranges overlap";
    for (const Index g : d.children(Container::topLevel())) {
        ASSERT_EQ(records[g].parent, kNone);
        ASSERT_TRUE(records[g].drawn());
    }
}

TEST(Stress, RandomEditsKeepTheDrawingSound) {
    // The fixed seed makes a run of the same build draw the same numbers, so a failing step can be
    // reached again.
    std::mt19937 rng(11);
    Drawing d;
    std::map<GraphicId, std::vector<Point3>> shadow;  // vertices of plain graphics we made
    std::vector<GraphicId> ids;
    // Ids are never taken out of `ids`, so this can return kNone for a removed graphic; callers
    // must test for it.
    auto pickId = [&]() -> Index {
        if (ids.empty()) return kNone;
        return d.find(ids[rng() % ids.size()]);
    };
    // Multiples of 1/8 from -125 to 125 are exact in binary, so vertices can later be compared for
    // equality.
    auto coordinate = [&] { return double(int(rng() % 2001) - 1000) / 8; };
    for (int step = 0; step < 20000; ++step) {
        const int op = int(rng() % 11);
        try {
            switch (op) {
                case 0: {  // a line at the top level
                    const Point3 a{coordinate(), coordinate(), 0}, b{coordinate(), coordinate(), 1};
                    const GraphicId id = d.record(d.addLine(Container::topLevel(), a, b)).id;
                    ids.push_back(id);
                    shadow[id] = {a, b};
                    break;
                }
                case 1: {  // a child somewhere
                    const Index p = pickId();
                    if (p == kNone) break;
                    const GraphicId id =
                        d.record(d.addGraphic(Container::graphic(p), "GRAPHIC")).id;
                    ids.push_back(id);
                    shadow[id] = {};
                    break;
                }
                case 2: {  // vertices, growing ranges past each other
                    const Index g = pickId();
                    if (g == kNone) break;
                    const auto it = shadow.find(d.record(g).id);
                    if (it == shadow.end()) break;
                    for (int k = int(rng() % 5); k >= 0; --k) {
                        const Point3 p{coordinate(), coordinate(), coordinate()};
                        d.addVertex(g, p);
                        it->second.push_back(p);
                    }
                    break;
                }
                case 3: {
                    const Index g = pickId();
                    if (g == kNone || d.vertexCount(g) == 0) break;
                    const std::uint32_t i = rng() % d.vertexCount(g);
                    const Point3 p{coordinate(), 0, 0};
                    d.setVertex(g, i, p);
                    shadow[d.record(g).id][i] = p;
                    break;
                }
                case 4: {
                    const Index g = pickId();
                    if (g != kNone) d.removeGraphic(g);
                    break;
                }
                case 5: {  // recorded for undo
                    const UndoId u = d.openUndoRecord("step");
                    const Index g = d.addLine(Container::topLevel(), {1, 1, 0}, {2, 2, 0});
                    ids.push_back(d.record(g).id);
                    shadow[d.record(g).id] = {{1, 1, 0}, {2, 2, 0}};
                    d.addToUndoRecord(u, g);
                    // About one record in four is left open, so later steps can meet a record that
                    // was not closed.
                    if (rng() % 4) d.closeUndoRecord(u);
                    break;
                }
                case 6:
                    d.undo(int(rng() % 3));
                    break;
                case 7:
                    d.redo(int(rng() % 3));
                    break;
                case 8: {
                    const Index g = pickId();
                    if (g == kNone) break;
                    // The copies are not entered in `ids` or `shadow`; only checkInvariants covers
                    // them. The step number keeps block names distinct.
                    if (rng() % 2)
                        d.addBlock("B" + std::to_string(step), g);
                    else
                        d.copyGraphic(g, Container::topLevel());
                    break;
                }
                case 9: {
                    const Index g = pickId();
                    if (g != kNone) d.clearChildren(Container::graphic(g));
                    break;
                }
                case 10: {
                    d.pick(Projection{}, coordinate(), coordinate(), 20, 1 + rng() % 10);
                    break;
                }
            }
        } catch (const EngineError&) {
            // Refusals (a copy into itself, ...) are fine; what matters is what is left.
        }
        if (step % 2000 == 0) {
            checkInvariants(d);
            // A failed ASSERT returns only from checkInvariants, so the test has to stop itself
            // here.
            if (HasFatalFailure()) return;
        }
    }
    checkInvariants(d);
    // Every plain graphic still alive has exactly the vertices it was given.
    for (const auto& [id, points] : shadow) {
        // Entries of removed graphics stay in `shadow`, so one that an undo brings back is checked
        // too.
        const Index g = d.find(id);
        if (g == kNone) continue;
        ASSERT_EQ(d.vertexCount(g), points.size()) << "id " << id;
        for (std::uint32_t i = 0; i < points.size(); ++i) ASSERT_EQ(d.vertex(g, i), points[i]);
    }
}

}  // namespace
