#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "quillex/engine/drawing.h"
#include "quillex/engine/pickindex.h"

using namespace quillex::engine;

namespace {

GraphicId idOf(const Drawing& d, Index g) {
    return d.record(g).id;
}

TEST(Picking, CandidatesNearestFirstWithSquaredDistances) {
    Drawing d;
    const Index far = d.addLine(Container::topLevel(), {0, 3, 0}, {10, 3, 0});    // 3 away
    const Index near = d.addLine(Container::topLevel(), {0, 1, 0}, {10, 1, 0});   // 1 away
    const Index mid = d.addLine(Container::topLevel(), {5, -2, 0}, {5, -10, 0});  // 2 away
    d.addLine(Container::topLevel(), {100, 100, 0}, {101, 100, 0});               // outside
    const auto found = d.pick(Projection{}, 5, 0, 4);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].graphic, near);
    EXPECT_DOUBLE_EQ(found[0].distance2, 1);
    EXPECT_EQ(found[1].graphic, mid);
    EXPECT_DOUBLE_EQ(found[1].distance2, 4);
    EXPECT_EQ(found[2].graphic, far);
    EXPECT_DOUBLE_EQ(found[2].distance2, 9);
    // The vertex nearest the point, not the nearest point of the line.
    EXPECT_EQ(found[0].vertexGraphic, near);
    EXPECT_EQ(found[1].vertex, 0u);  // (5,-2) is nearer than (5,-10)
}

TEST(Picking, GroupsArePickedWholeAndPenUpGapsAreNoEdges) {
    Drawing d;
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const Index shape = d.addGraphic(Container::graphic(group), "GRAPHIC");
    d.addVertex(shape, {0, 0, 0});
    d.addVertex(shape, {10, 0, 0}, vertexflag::kDefault & ~vertexflag::kPenDown);  // a move
    d.addVertex(shape, {10, 10, 0});
    const auto found = d.pick(Projection{}, 5, 0.5, 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].graphic, group);        // the top-level graphic
    EXPECT_EQ(found[0].vertexGraphic, shape);  // whose child holds the vertex
    EXPECT_DOUBLE_EQ(found[0].distance2, 25);  // to the edge x = 10, not 0.25 to the gap
}

TEST(Picking, TextsArePickedInsideTheirBoxAndCosmeticVerticesAreNoTargets) {
    Drawing d;
    const Index t = d.addText(Container::topLevel(), "ABCD", {0, 0, 0}, 1, 0);
    d.setCosmetic(t, true);
    const auto inside = d.pick(Projection{}, 1, 0.5, 0.1);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].distance2, 0);
    EXPECT_EQ(inside[0].vertexGraphic, kNone);
}

TEST(Picking, BlocksRemovedAndUndoneGraphicsAreNotPicked) {
    Drawing d;
    const Index line = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
    d.addBlock("B", line);
    const UndoId u = d.openUndoRecord("x");
    const Index undone = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
    d.addToUndoRecord(u, undone);
    d.closeUndoRecord(u);
    EXPECT_EQ(d.pick(Projection{}, 0.5, 0, 1).size(), 2u);
    d.undo(1);
    d.removeGraphic(line);
    EXPECT_TRUE(d.pick(Projection{}, 0.5, 0, 1).empty());
    d.redo(1);
    EXPECT_EQ(d.pick(Projection{}, 0.5, 0, 1).size(), 1u);
}

TEST(Picking, PicksThroughAnIsometricCamera) {
    Drawing d;
    const Projection iso = Projection::of({{1, -1, 1}, {0, 0, 0}, {0, 0, 1}});
    // A post along the line of sight through the origin projects onto the view origin.
    const Index post = d.addLine(Container::topLevel(), {5, -5, 5}, {10, -10, 10});
    d.addLine(Container::topLevel(), {5, 5, 0}, {6, 6, 0});
    const auto found = d.pick(iso, 0, 0, 0.01);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].graphic, post);
    EXPECT_NEAR(found[0].distance2, 0, 1e-20);
}

TEST(Picking, TheIndexAgreesWithAScanAcrossEdits) {
    // Random short lines; picks at random points compared with measuring every graphic, while
    // graphics are added, moved, removed and undone after the index was built.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 1000), step(-3, 3);
    Drawing d;
    std::vector<GraphicId> ids;
    auto addRandom = [&] {
        const Point3 a{pos(rng), pos(rng), 0};
        ids.push_back(
            idOf(d, d.addLine(Container::topLevel(), a, a + Point3{step(rng), step(rng), 0})));
    };
    for (int i = 0; i < 5000; ++i) addRandom();
    const Projection top;
    auto check = [&](int picks) {
        for (int k = 0; k < picks; ++k) {
            const double x = pos(rng), y = pos(rng), r = 6;
            std::vector<std::pair<double, Index>> expected;
            for (const Index g : d.children(Container::topLevel())) {
                const PickCandidate c = d.measure(g, top, x, y);
                if (c.distance2 <= r * r) expected.push_back({c.distance2, g});
            }
            std::sort(expected.begin(), expected.end());
            const auto found = d.pick(top, x, y, r, 1 << 20);
            ASSERT_EQ(found.size(), expected.size()) << "at " << x << ", " << y;
            // With a limit, the nearest ones.
            const auto nearest = d.pick(top, x, y, r, 3);
            ASSERT_EQ(nearest.size(), std::min<std::size_t>(3, expected.size()));
            for (std::size_t i = 0; i < nearest.size(); ++i)
                ASSERT_EQ(nearest[i].distance2, expected[i].first);
            for (std::size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].distance2, expected[i].first);
                if (i == 0 || found[i].distance2 != found[i - 1].distance2) {
                    ASSERT_EQ(found[i].graphic, expected[i].second);
                }
            }
        }
    };
    check(200);
    for (int i = 0; i < 3000; ++i) {
        switch (i % 4) {
            case 0:
                addRandom();
                break;
            case 1: {
                const Index g = d.find(ids[rng() % ids.size()]);
                if (g != kNone) d.setVertex(g, 0, {pos(rng), pos(rng), 0});
                break;
            }
            case 2: {
                const Index g = d.find(ids[rng() % ids.size()]);
                if (g != kNone) d.removeGraphic(g);
                break;
            }
            case 3: {
                const UndoId u = d.openUndoRecord("line");
                const Point3 a{pos(rng), pos(rng), 0};
                d.addToUndoRecord(u, d.addLine(Container::topLevel(), a, a + Point3{1, 1, 0}));
                d.closeUndoRecord(u);
                if (rng() % 2) {
                    d.undo(1);
                }
                break;
            }
        }
        if (i % 500 == 0) check(20);
    }
    check(200);
}

// Every graphic within r of (x, y), measured one by one, nearest first.
std::vector<std::pair<double, Index>> scan(const Drawing& d, const Projection& p, double x,
                                           double y, double r) {
    std::vector<std::pair<double, Index>> out;
    for (const Index g : d.children(Container::topLevel())) {
        const PickCandidate c = d.measure(g, p, x, y);
        if (c.distance2 <= r * r) out.push_back({c.distance2, g});
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Picking, TheIndexAgreesWithAScanOnAwkwardLayouts) {
    // Layouts that make sorting by box centre degenerate: one spot, one axis, depth only,
    // magnitudes far apart, and a drawing whose extents overflow; and ones that make an entry's
    // box in steps of its leaf's coarse: long lines beside tiny ones, points and flat boxes
    // on a leaf's edges, deep boxes, and small steps far from the origin.
    struct Case {
        const char* name;
        Point3 (*at)(int i);
        Projection projection;
        double radius;
        Point3 (*along)(int i) = [](int) { return Point3{1, 0.5, 0}; };  // to the line's end
        double offset = 1;  // of the pick point from a line's start, in 0.3, -0.2 view units
    };
    const Projection iso = Projection::of({{1, -1, 1}, {0, 0, 0}, {0, 0, 1}});
    const Case cases[] = {
        {"all on one spot",
         [](int) {
             return Point3{5, 5, 0};
         },
         Projection{}, 1},
        {"a column",
         [](int i) {
             return Point3{3, i * 0.5, 0};
         },
         Projection{}, 2},
        {"depth only",
         [](int i) {
             return Point3{0, 0, double(i)};
         },
         iso, 3},
        {"far apart magnitudes",
         [](int i) {
             return Point3{(i % 2 ? 1e12 : 1e-3) * i, i % 7 * 1.0, 0};
         },
         Projection{}, 50},
        {"extents past the largest double",
         [](int i) {
             return Point3{i % 2 ? 1.5e308 : -1.5e308, double(i), 0};
         },
         Projection{}, 4},
        {"long lines among tiny ones",
         [](int i) {
             return Point3{i % 50 * 0.01, i / 50 * 0.01, 0};
         },
         Projection{}, 0.004,
         [](int i) {
             return i % 7 ? Point3{1e-6, 2e-6, 0} : Point3{300, -200, 0};
         },
         0.01},
        {"points and flat boxes on a grid",
         [](int i) {
             return Point3{double(i % 3), double(i / 3 % 40), double(i / 120)};
         },
         iso, 0.5,
         [](int i) {
             return i % 3 == 0 ? Point3{} : i % 3 == 1 ? Point3{1, 0, 0} : Point3{0, 0, 1};
         }},
        {"deep boxes",
         [](int i) {
             return Point3{double(i % 40), double(i / 40), double(i * 37 % 101) * 10};
         },
         iso, 1.5,
         [](int i) {
             return Point3{0.5, 0.25, i % 2 ? 300.0 : -0.001};
         }},
        {"small steps far from the origin",
         [](int i) {
             return Point3{1e9 + i % 60 * 1e-3, -1e9 + i / 60 * 1e-3, 0};
         },
         Projection{}, 1e-3,
         [](int) {
             return Point3{2e-4, 1e-4, 0};
         },
         1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        std::vector<Point3> starts;
        for (int i = 0; i < 3000; ++i) {
            const Point3 a = c.at(i);
            starts.push_back(a);
            d.addLine(Container::topLevel(), a, a + c.along(i));
        }
        // The index a first pick builds, one whose sort has not run yet (picks look through
        // its boxes), the same once sorted, and one sorted on its worker thread.
        PickIndex unsorted, sorted, worker;
        unsorted.prepare(d, false);
        sorted.prepare(d, false);
        sorted.finishPreparing();
        worker.prepare(d);
        std::mt19937 rng(11);
        for (int k = 0; k < 60; ++k) {
            const ViewPoint v = c.projection.toView(starts[rng() % starts.size()]);
            const double x = v.x + 0.3 * c.offset, y = v.y - 0.2 * c.offset;
            const auto expected = scan(d, c.projection, x, y, c.radius);
            const auto found = d.pick(c.projection, x, y, c.radius, 1 << 20);
            ASSERT_EQ(found.size(), expected.size()) << "at " << x << ", " << y;
            for (std::size_t i = 0; i < found.size(); ++i)
                ASSERT_EQ(found[i].distance2, expected[i].first);
            // With a limit, the nearest, ties going to the lower graphic, whichever way the
            // index answers.
            for (PickIndex* index : {&unsorted, &sorted, &worker}) {
                const auto nearest = index->pick(d, c.projection, x, y, c.radius, 5);
                ASSERT_EQ(nearest.size(), std::min<std::size_t>(5, expected.size()));
                for (std::size_t i = 0; i < nearest.size(); ++i) {
                    ASSERT_EQ(nearest[i].distance2, expected[i].first);
                    ASSERT_EQ(nearest[i].graphic, expected[i].second);
                }
            }
        }
    }
}

// A large drawing's boxes are taken in chunks (of 65536 graphics) on several threads:
// graphics with nothing to box (no vertices) leave no entry, and depths are kept per box
// where they differ, in the last chunk only or from one chunk to the next, wherever the gaps
// fall. Picks at the graphics on both sides of a chunk's edge and at the last ones see them.
TEST(Picking, BoxesTakenInChunksAgreeWithAScan) {
    struct Case {
        const char* name;
        double (*depth)(std::size_t n);  // of the n-th top-level graphic
    };
    const Case cases[] = {
        {"one depth", [](std::size_t) { return 0.0; }},
        {"depths in the last chunk only, from its middle on",
         [](std::size_t n) { return n >= 3 * 65536 + 5000 ? n % 5 * 1.0 : 0.0; }},
        {"each chunk at a depth of its own", [](std::size_t n) { return double(n / 65536); }},
    };
    const Projection iso = Projection::of({{1, -1, 1}, {0, 0, 0}, {0, 0, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> pos(0, 200), step(-1, 1);
        Drawing d;
        std::vector<Point3> starts;  // of the top-level graphics, none for those without any
        while (starts.size() < 210000) {
            const std::size_t n = starts.size();
            if (n % 997 == 0 && n < 70000) {
                d.addGraphic(Container::topLevel(), "GRAPHIC");
                starts.push_back({NAN, NAN, NAN});
                continue;
            }
            const Point3 a{pos(rng), pos(rng), c.depth(n)};
            d.addLine(Container::topLevel(), a, a + Point3{step(rng), step(rng), 0});
            starts.push_back(a);
        }
        PickIndex unsorted, sorted;
        unsorted.prepare(d, false);
        sorted.prepare(d, false);
        sorted.finishPreparing();
        std::vector<std::size_t> at{65535, 65536, 65537, 131071, 131072, 196608, 209998, 209999};
        for (int k = 0; k < 20; ++k) at.push_back(rng() % starts.size());
        for (const std::size_t n : at) {
            if (std::isnan(starts[n].x)) continue;
            const ViewPoint v = iso.toView(starts[n]);
            const auto expected = scan(d, iso, v.x, v.y, 1.5);
            ASSERT_FALSE(expected.empty());
            for (PickIndex* index : {&unsorted, &sorted}) {
                const auto found = index->pick(d, iso, v.x, v.y, 1.5, 1 << 20);
                ASSERT_EQ(found.size(), expected.size()) << "at graphic " << n;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    ASSERT_EQ(found[i].distance2, expected[i].first);
                    ASSERT_EQ(found[i].graphic, expected[i].second);
                }
            }
        }
    }
}

// A graphic exactly at the pick radius is a candidate, as measuring it says, however the index
// answers: its boxes' distances allow for their rounding.
TEST(Picking, AGraphicExactlyAtTheRadiusIsPicked) {
    Drawing d;
    d.addLine(Container::topLevel(), {0.0013, 0, 0}, {0.0036, 0.0011, 0});
    const double x = 0.0013, y = -0.0001, r = 0.0001;
    ASSERT_EQ(scan(d, Projection{}, x, y, r).size(), 1u) << "the case no longer ties";
    PickIndex unsorted, sorted;
    unsorted.prepare(d, false);
    sorted.prepare(d, false);
    sorted.finishPreparing();
    for (PickIndex* index : {&unsorted, &sorted})
        EXPECT_EQ(index->pick(d, Projection{}, x, y, r, 10).size(), 1u);
    EXPECT_EQ(d.pick(Projection{}, x, y, r, 10).size(), 1u);
}

// A large drawing's first index is sorted apart from the picks: until it is done, picks look
// through the boxes taken at the start, and graphics changed meanwhile through the tail; once
// it is taken over, entries of those graphics give way to the tail.
TEST(Picking, AnIndexWhoseSortIsUnderWayAgreesWithAScanAcrossEdits) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 100), step(-2, 2);
    Drawing d;
    auto addRandom = [&] {
        const Point3 a{pos(rng), pos(rng), 0};
        return d.addLine(Container::topLevel(), a, a + Point3{step(rng), step(rng), 0});
    };
    for (int i = 0; i < 4000; ++i) addRandom();
    const Projection top;
    PickIndex index;
    auto check = [&] {
        for (int k = 0; k < 40; ++k) {
            const double x = pos(rng), y = pos(rng), r = 3;
            const auto expected = scan(d, top, x, y, r);
            const auto found = index.pick(d, top, x, y, r, 1 << 20);
            ASSERT_EQ(found.size(), expected.size()) << "at " << x << ", " << y;
            for (std::size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].distance2, expected[i].first);
                ASSERT_EQ(found[i].graphic, expected[i].second);
            }
        }
    };
    // The edits the drawing reports to its own index, reported to this one the same way.
    auto edit = [&](int i) {
        const auto live = d.children(Container::topLevel());
        const Index g = live[rng() % live.size()];
        switch (i % 3) {
            case 0:
                index.touch(addRandom());
                break;
            case 1:
                d.setVertex(g, 1, {pos(rng), pos(rng), 0});
                index.touch(g);
                break;
            case 2:
                d.removeGraphic(g);
                index.touch(g);
                break;
        }
    };
    for (bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "sorted on the worker" : "sorted when finished");
        index.invalidate();
        index.prepare(d, onWorker);
        check();
        for (int i = 0; i < 300; ++i) edit(i);
        check();
        index.finishPreparing();
        check();
        for (int i = 0; i < 300; ++i) edit(i);
        check();
    }
}

TEST(Picking, HostileQueriesAreRefused) {
    Drawing d;
    d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
    EXPECT_ANY_THROW(d.pick(Projection{}, NAN, 0, 1));
    EXPECT_ANY_THROW(d.pick(Projection{}, 0, 0, -1));
    EXPECT_ANY_THROW(d.pick(Projection{}, 0, 0, INFINITY));
    EXPECT_TRUE(Drawing().pick(Projection{}, 0, 0, 1).empty());
}

}  // namespace
