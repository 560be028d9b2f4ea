#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "quillex/engine/application.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"

using namespace quillex::engine;

namespace {

std::vector<GraphicId> topIds(const Drawing& d) {
    std::vector<GraphicId> out;
    for (const Index g : d.children(Container::topLevel())) out.push_back(d.record(g).id);
    return out;
}

// Ids of different entities do not mix, and none passes for a plain number.
static_assert(!std::is_convertible_v<std::int32_t, GraphicId>);
static_assert(!std::is_convertible_v<GraphicId, std::int32_t>);
static_assert(!std::is_constructible_v<ViewId, DrawingId>);
static_assert(!std::is_constructible_v<DrawingId, ViewId>);
template <class Key>
concept FindsAView = requires(Drawing& d, Key key) {
    d.view(key);
};
static_assert(FindsAView<ViewId> && !FindsAView<DrawingId> && !FindsAView<std::int32_t>);

TEST(Drawing, IdsArePositiveUniqueAndFindTheirGraphic) {
    Drawing d;
    std::set<GraphicId> ids;
    for (int i = 0; i < 100; ++i) {
        const Index g = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
        const GraphicId id = d.record(g).id;
        EXPECT_GT(id.value(), 0);
        EXPECT_TRUE(ids.insert(id).second);
        EXPECT_EQ(d.find(id), g);
    }
    // Given ids are kept, far ones too; a used one is refused.
    const Index far = d.addGraphic(Container::topLevel(), "GRAPHIC", GraphicId{2'000'000'000});
    EXPECT_EQ(d.find(GraphicId{2'000'000'000}), far);
    EXPECT_THROW(d.addGraphic(Container::topLevel(), "GRAPHIC", GraphicId{5}), EngineError);
    EXPECT_THROW(d.addGraphic(Container::topLevel(), "GRAPHIC", GraphicId{-3}), EngineError);
    EXPECT_EQ(d.find(GraphicId{0}), kNone);
    EXPECT_EQ(d.find(GraphicId{-1}), kNone);
}

TEST(Drawing, IdsFindTheirGraphicBeforeAndAfterTheyFallOutOfRecordOrder) {
    // A drawing filled in order keeps no id map; each way an id falls out of step (a reused
    // slot, a given id, an id taken out by undo) must leave every id finding what it did.
    struct Case {
        const char* name;
        void (*breakOrder)(Drawing& d, std::vector<GraphicId>& gone);
    };
    const Case cases[] = {
        {"a removed graphic's slot reused",
         [](Drawing& d, std::vector<GraphicId>& gone) {
             gone.push_back(d.record(5).id);
             d.removeGraphic(5);
             d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
         }},
        {"a given id out of step",
         [](Drawing& d, std::vector<GraphicId>&) {
             d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0}, GraphicId{900});
         }},
        {"an undone graphic, then a reused slot",
         [](Drawing& d, std::vector<GraphicId>& gone) {
             const UndoId u = d.openUndoRecord("line");
             d.addToUndoRecord(u, d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0}));
             d.closeUndoRecord(u);
             d.undo(1);
             gone.push_back(d.record(3).id);
             d.removeGraphic(3);
             d.addGraphic(Container::topLevel(), "GRAPHIC");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        for (int i = 0; i < 20; ++i) d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
        std::vector<GraphicId> gone;
        c.breakOrder(d, gone);
        d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
        for (Index g = 0; g < d.records().size(); ++g) {
            const GraphicRecord& r = d.record(g);
            if (r.flags & graphicflag::kFree) continue;
            EXPECT_EQ(d.findAny(r.id), g);
            EXPECT_EQ(d.find(r.id), (r.flags & graphicflag::kRemoved) ? kNone : g);
        }
        for (const GraphicId id : gone) EXPECT_EQ(d.findAny(id), kNone);
        EXPECT_EQ(d.findAny(GraphicId{int(d.records().size()) + 1000}), kNone);
    }
}

TEST(Drawing, IdsKeepComingAfterTheLargestOneWasUsed) {
    Drawing d;
    d.addGraphic(Container::topLevel(), "GRAPHIC", GraphicId{2147483647});
    const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
    EXPECT_EQ(d.record(g).id, GraphicId{1});
}

TEST(Drawing, RemovedGraphicsAreGoneAndTheirSlotsReused) {
    Drawing d;
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const GraphicId groupId = d.record(group).id;
    const Index child = d.addLine(Container::graphic(group), {0, 0, 0}, {1, 0, 0});
    const GraphicId childId = d.record(child).id;
    d.removeGraphic(group);
    EXPECT_EQ(d.find(groupId), kNone);
    EXPECT_EQ(d.find(childId), kNone);  // the subtree goes with it
    EXPECT_EQ(d.graphicCount(), 0u);
    // A new graphic may take the slot, but never the old id.
    const Index again = d.addGraphic(Container::topLevel(), "GRAPHIC");
    EXPECT_NE(d.record(again).id, groupId);
    EXPECT_EQ(d.find(groupId), kNone);
}

TEST(Drawing, VerticesGrowAndMoveWithoutLosingAnything) {
    Drawing d;
    const Index a = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const Index b = d.addGraphic(Container::topLevel(), "GRAPHIC");
    // Interleaved appends force ranges to move past each other many times.
    for (int i = 0; i < 3000; ++i) {
        d.addVertex(a, {double(i), 0, 0});
        d.addVertex(b, {0, double(i), 0}, i % 2 ? vertexflag::kPenDown : 0);
        if (i % 7 == 0) d.removeGraphic(d.addLine(Container::topLevel(), {}, {1, 1, 1}));
    }
    ASSERT_EQ(d.vertexCount(a), 3000u);
    for (std::uint32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(d.vertex(a, i), (Point3{double(i), 0, 0}));
        ASSERT_EQ(d.vertex(b, i), (Point3{0, double(i), 0}));
        ASSERT_EQ(d.vertexFlags(b, i), i % 2 ? vertexflag::kPenDown : 0);
    }
    EXPECT_THROW(d.vertex(a, 3000), EngineError);
    EXPECT_THROW(d.addVertex(a, {NAN, 0, 0}), EngineError);
    EXPECT_THROW(d.setVertex(a, 0, {0, INFINITY, 0}), EngineError);
    EXPECT_EQ(d.vertex(a, 0), (Point3{0, 0, 0}));
}

TEST(Drawing, ReservedVertexRoomIsFilledInPlace) {
    // Room up to 255 is noted in the record, more is kept aside and handed out as it fills:
    // either way a graphic filled within its reserve never moves, and one filled past it keeps
    // every vertex.
    struct Case {
        std::uint32_t reserved, added;
    };
    for (const Case c : {Case{3, 3}, Case{255, 255}, Case{256, 256}, Case{1000, 700},
                         Case{600, 600}, Case{300, 900}}) {
        SCOPED_TRACE(std::to_string(c.reserved) + " reserved, " + std::to_string(c.added));
        Drawing d;
        const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
        d.reserveVertices(g, c.reserved);
        const Index first = d.record(g).firstVertex;
        for (std::uint32_t i = 0; i < c.added; ++i) {
            d.addVertex(g, {double(i), 1, 2});
            // Another graphic's vertices after it, so that growing means moving.
            if (i == 0) d.addLine(Container::topLevel(), {}, {1, 1, 1});
            if (i < c.reserved) {
                ASSERT_EQ(d.record(g).firstVertex, first) << "vertex " << i;
            }
        }
        if (c.added <= c.reserved)
            EXPECT_EQ(d.vertexCapacity(g), c.reserved);
        else
            EXPECT_GE(d.vertexCapacity(g), c.added);
        for (std::uint32_t i = 0; i < c.added; ++i)
            ASSERT_EQ(d.vertex(g, i), (Point3{double(i), 1, 2}));
    }
}

TEST(Drawing, TheFirstEditsAfterALoadMoveNoArray) {
    // A loader reserves what the file announces and fills it; the user's first lines and picks
    // afterwards must not copy the drawing.
    constexpr int kLines = 20000;
    Drawing d;
    d.reserve(kLines, 2 * kLines);
    for (int i = 0; i < kLines; ++i)
        d.addLine(Container::topLevel(), {double(i), 0, 0}, {double(i), 1, 0});
    const Point3* positions = d.vertexPositions().data();
    const GraphicRecord* records = d.records().data();
    const Index* top = d.children(Container::topLevel()).data();
    for (int i = 0; i < 100; ++i) {
        d.addLine(Container::topLevel(), {-1, double(i), 0}, {-2, double(i), 0});
        ASSERT_EQ(d.pick(Projection{}, -1.5, double(i), 0.1).size(), 1u);
    }
    EXPECT_EQ(d.vertexPositions().data(), positions);
    EXPECT_EQ(d.records().data(), records);
    EXPECT_EQ(d.children(Container::topLevel()).data(), top);
}

TEST(Drawing, PropertiesKeepTheirTypesAndMatchNamesCaseInsensitively) {
    PropertyList list;
    EXPECT_TRUE(list.add("CoordType", Value::i2(1)));
    EXPECT_TRUE(list.add("TextHeight", Value::r8(0.3)));
    EXPECT_FALSE(list.add("coordtype", Value::i4(2)));  // the name is taken
    list.set("COORDTYPE", Value::i2(2));
    ASSERT_NE(list.get("coordType"), nullptr);
    EXPECT_EQ(list.get("coordType")->value.type(), Value::Type::I2);
    EXPECT_EQ(list.get("coordType")->value.asI2(), 2);
    EXPECT_EQ(list.get("CoordType")->name, "CoordType");  // the first spelling stays
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.get("Missing"), nullptr);
}

TEST(Drawing, NewDrawingsAreModelSpaceAndApplicationDefaults) {
    Application app;
    Drawing& a = app.addDrawing();
    Drawing& b = app.addDrawing();
    EXPECT_EQ(a.title(), "Drawing1");
    EXPECT_EQ(b.title(), "Drawing2");
    EXPECT_EQ(app.activeDrawing(), &b);
    EXPECT_EQ(a.properties().get("TileMode")->value, Value::i2(1));
    EXPECT_EQ(a.tileMode(), SpaceMode::Model);
    EXPECT_EQ(app.properties().get("Aperture")->value.number(0), 5);
    EXPECT_EQ(app.properties().get("MagnifyStep")->value, Value::r8(2));
    app.close(b.id());
    EXPECT_EQ(app.activeDrawing(), &a);
    app.quit();
    EXPECT_TRUE(app.hasQuit());
    EXPECT_EQ(app.drawingCount(), 0u);
}

TEST(Drawing, DrawingsClosedWhileBusyLiveUntilTheStretchEnds) {
    Application app;
    Drawing& d = app.addDrawing();
    const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
    {
        Application::Busy busy(app);
        app.closeAll();
        EXPECT_EQ(app.drawing(d.id()), nullptr);
        // Still safe to touch: a plug-in closed it under the caller's feet.
        d.addVertex(g, {1, 2, 3});
    }
    EXPECT_EQ(app.drawingCount(), 0u);
}

// --- undo ------------------------------------------------------------------------------------

TEST(Undo, UndoRemovesTheRecordedGraphicsAndRedoPutsThemBack) {
    Drawing d;
    std::vector<GraphicId> lines;
    for (int i = 0; i < 3; ++i) {
        const UndoId u = d.openUndoRecord("Add Line Single");
        const Index g = d.addLine(Container::topLevel(), {double(i), 0, 0}, {double(i), 1, 0});
        d.addToUndoRecord(u, g);
        d.closeUndoRecord(u);
        lines.push_back(d.record(g).id);
    }
    const GraphicId keeper = d.record(d.addLine(Container::topLevel(), {}, {1, 1, 1})).id;
    EXPECT_EQ(d.undo(1), 1);
    EXPECT_EQ(d.find(lines[2]), kNone);
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{lines[0], lines[1], keeper}));
    // Asking for more than there is undoes what there is.
    EXPECT_EQ(d.undo(5), 2);
    EXPECT_EQ(d.undo(1), 0);
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{keeper}));
    EXPECT_EQ(d.redo(2), 2);
    // Back in their places, with their ids and vertices.
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{lines[0], lines[1], keeper}));
    EXPECT_EQ(d.vertex(d.find(lines[1]), 0), (Point3{1, 0, 0}));
    EXPECT_THROW(d.undo(-1), EngineError);
}

TEST(Undo, OpenRecordsAreNotUndoneAndANewRecordEndsRedo) {
    Drawing d;
    const UndoId closed = d.openUndoRecord("one");
    const Index a = d.addLine(Container::topLevel(), {}, {1, 0, 0});
    d.addToUndoRecord(closed, a);
    d.closeUndoRecord(closed);
    const UndoId open = d.openUndoRecord("two");
    const Index b = d.addLine(Container::topLevel(), {}, {0, 1, 0});
    d.addToUndoRecord(open, b);
    const GraphicId aId = d.record(a).id, bId = d.record(b).id;

    EXPECT_EQ(d.undo(1), 1);  // skips the open record
    EXPECT_EQ(d.find(aId), kNone);
    EXPECT_NE(d.find(bId), kNone);
    // A closed record takes no more graphics.
    EXPECT_THROW(d.addToUndoRecord(closed, d.find(bId)), EngineError);

    d.openUndoRecord("three");  // the undone record cannot come back now
    EXPECT_EQ(d.redo(1), 0);
    EXPECT_EQ(d.find(aId), kNone);
    EXPECT_EQ(d.findAny(aId), kNone);  // and its graphic is freed
}

TEST(Undo, ChildGraphicsGoBackIntoTheirParent) {
    Drawing d;
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const UndoId u = d.openUndoRecord("child");
    const Index child = d.addLine(Container::graphic(group), {}, {1, 0, 0});
    const GraphicId childId = d.record(child).id;
    d.addToUndoRecord(u, child);
    d.closeUndoRecord(u);
    d.undo(1);
    EXPECT_TRUE(d.children(Container::graphic(group)).empty());
    d.redo(1);
    ASSERT_EQ(d.children(Container::graphic(group)).size(), 1u);
    EXPECT_EQ(d.record(d.children(Container::graphic(group))[0]).id, childId);
}

// A record can take graphics out as well: undoing it puts each back where it sat (among the
// top level or in its parent), redoing takes them out again, and undo and redo say whether
// they have anything to do all along.
TEST(Undo, RemovalsUnderARecordComeBackInTheirPlaces) {
    Drawing d;
    EXPECT_FALSE(d.canUndo());
    EXPECT_FALSE(d.canRedo());
    const Index first = d.addLine(Container::topLevel(), {}, {1, 0, 0});
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const Index child = d.addLine(Container::graphic(group), {}, {0, 1, 0});
    const Index last = d.addLine(Container::topLevel(), {}, {1, 1, 0});
    const GraphicId firstId = d.record(first).id, groupId = d.record(group).id,
                    childId = d.record(child).id, lastId = d.record(last).id;
    d.setSelected(first, true);
    d.setModified(false);

    const UndoId u = d.openUndoRecord("Delete");
    d.removeUnderUndoRecord(u, first);
    d.removeUnderUndoRecord(u, child);
    EXPECT_TRUE(d.modified());
    EXPECT_FALSE(d.canUndo());  // still open
    d.closeUndoRecord(u);
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{groupId, lastId}));
    EXPECT_TRUE(d.children(Container::graphic(d.find(groupId))).empty());
    EXPECT_TRUE(d.canUndo());

    EXPECT_EQ(d.undo(1), 1);
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{firstId, groupId, lastId}));
    const auto kids = d.children(Container::graphic(d.find(groupId)));
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(d.record(kids[0]).id, childId);
    EXPECT_FALSE(d.record(d.find(firstId)).selected());  // back, but not selected
    EXPECT_FALSE(d.canUndo());
    EXPECT_TRUE(d.canRedo());

    EXPECT_EQ(d.redo(1), 1);
    EXPECT_EQ(topIds(d), (std::vector<GraphicId>{groupId, lastId}));
    EXPECT_EQ(d.find(childId), kNone);
    EXPECT_TRUE(d.canUndo());
    EXPECT_FALSE(d.canRedo());

    // A new record after an undo ends redo; the graphics put back stay.
    d.undo(1);
    d.openUndoRecord("next");
    EXPECT_FALSE(d.canRedo());
    EXPECT_NE(d.find(firstId), kNone);
    EXPECT_NE(d.find(childId), kNone);
}

// A record can keep a graphic's properties before a change: undo gives them back and
// regenerates it, redo gives the changed ones again; a record whose kept properties did not
// change is no undo step at all.
TEST(Undo, KeptPropertiesComeBackAndAnUnchangedRecordIsDropped) {
    Drawing d;
    std::vector<std::string> built;
    d.setRegenHandler([&](Drawing& dr, Index g) {
        built.push_back(dr.graphicProperties(g).get("CoordType")->value.asString());
    });
    const Index g = d.addGraphic(Container::topLevel(), "Todaymark.Regen");
    d.ensureExtra(g).regenMethod = "Todaymark.Regen";
    d.graphicProperties(g).set("CoordType", Value::string("0"));
    const GraphicId id = d.record(g).id;

    const UndoId nothing = d.openUndoRecord("Properties");
    d.keepPropertiesUnderUndoRecord(nothing, g);
    d.closeUndoRecord(nothing);
    EXPECT_FALSE(d.canUndo()) << "nothing changed";
    EXPECT_EQ(d.undoRecord(nothing), nullptr);

    const UndoId u = d.openUndoRecord("Properties");
    d.keepPropertiesUnderUndoRecord(u, g);
    d.graphicProperties(g).set("CoordType", Value::string("2"));
    d.closeUndoRecord(u);
    ASSERT_TRUE(d.canUndo());
    EXPECT_EQ(d.undo(1), 1);
    EXPECT_EQ(d.graphicProperties(d.find(id)).get("CoordType")->value.asString(), "0");
    EXPECT_EQ(d.redo(1), 1);
    EXPECT_EQ(d.graphicProperties(d.find(id)).get("CoordType")->value.asString(), "2");
    EXPECT_EQ(built, (std::vector<std::string>{"0", "2"})) << "rebuilt after each";

    // The style (layer, colour, ...) is kept with the properties: a record in which only it
    // changed is a step, and undoing it gives the style back.
    Layer walls;
    walls.name = "Walls";
    GraphicStyle onWalls;
    onWalls.layer = d.addLayer(walls);
    const UndoId restyle = d.openUndoRecord("Layer");
    d.keepPropertiesUnderUndoRecord(restyle, d.find(id));
    d.setStyle(d.find(id), onWalls);
    d.closeUndoRecord(restyle);
    ASSERT_TRUE(d.canUndo()) << "the style changed";
    EXPECT_EQ(d.undo(1), 1);
    EXPECT_EQ(d.style(d.find(id)), GraphicStyle{});
    EXPECT_EQ(d.redo(1), 1);
    EXPECT_EQ(d.style(d.find(id)), onWalls);
}

// Removing the selection in one pass is the same undo step as removing its graphics one by
// one from the last: undo puts each back in its place, redo takes them out again, for runs
// long enough to go at once and for short ones, and beside a removal made the slow way.
TEST(Undo, RemovedSelectionComesBackInItsPlaces) {
    for (const std::size_t n : {std::size_t{5}, std::size_t{300}}) {
        SCOPED_TRACE(n);
        Drawing d;
        for (std::size_t i = 0; i < n; ++i)
            d.addLine(Container::topLevel(), {double(i), 0, 0}, {double(i), 1, 0});
        const std::vector<GraphicId> all = topIds(d);
        std::vector<GraphicId> survivors;
        const auto top = d.children(Container::topLevel());
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 3 != 1)
                d.setSelected(top[i], true);
            else
                survivors.push_back(all[i]);
        }
        const Index loner = d.find(survivors.back());
        survivors.pop_back();

        const UndoId u = d.openUndoRecord("Delete");
        d.removeUnderUndoRecord(u, loner);
        EXPECT_EQ(d.removeSelectedUnderUndoRecord(u), n - survivors.size() - 1);
        d.closeUndoRecord(u);
        EXPECT_EQ(topIds(d), survivors);
        EXPECT_EQ(d.selectedCount(), 0u);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(d.undo(1), 1);
            EXPECT_EQ(topIds(d), all);
            EXPECT_EQ(d.pick(Projection{}, 0, 0.5, 0.1).size(), 1u) << "picked again";
            EXPECT_EQ(d.redo(1), 1);
            EXPECT_EQ(topIds(d), survivors);
            EXPECT_TRUE(d.pick(Projection{}, 0, 0.5, 0.1).empty());
        }
    }
}

// A record can keep a layer and which layer is current: undo gives both back, redo the
// changed ones; a record in which neither changed is dropped.
TEST(Undo, KeptLayersAndTheCurrentLayerComeBack) {
    Drawing d;
    const Index walls = d.addLayer(Layer{.name = "Walls"});
    EXPECT_EQ(d.currentLayer(), 0u);
    EXPECT_THROW(d.setCurrentLayer(2), EngineError);

    const UndoId nothing = d.openUndoRecord("Layer");
    d.keepLayerUnderUndoRecord(nothing, walls);
    d.closeUndoRecord(nothing);
    EXPECT_FALSE(d.canUndo());

    const UndoId u = d.openUndoRecord("Layer");
    d.keepLayerUnderUndoRecord(u, walls);
    d.keepLayerUnderUndoRecord(u, walls);  // kept once: the first state counts
    Layer off = d.layers()[walls];
    off.on = false;
    off.color = Color::index(1);
    d.replaceLayer(walls, off);
    d.setCurrentLayer(walls);
    d.closeUndoRecord(u);
    ASSERT_TRUE(d.canUndo());
    EXPECT_EQ(d.undo(1), 1);
    EXPECT_EQ(d.layers()[walls], Layer{.name = "Walls"});
    EXPECT_EQ(d.currentLayer(), 0u);
    EXPECT_EQ(d.redo(1), 1);
    EXPECT_EQ(d.layers()[walls], off);
    EXPECT_EQ(d.currentLayer(), walls);
    EXPECT_THROW(d.keepLayerUnderUndoRecord(d.openUndoRecord("x"), 9), EngineError);
}

// A record can keep a graphic's geometry before it moves in place: undo puts its vertices,
// curve and text placement back (same id, same place in the drawing), redo moves it again.
TEST(Undo, KeptGeometryComesBackInPlace) {
    Drawing d;
    const Index line = d.addLine(Container::topLevel(), {1, 2, 0}, {3, 4, 0});
    Curve arc;
    arc.kind = CurveKind::Arc;
    arc.radius = 2;
    arc.start = 0.5;
    arc.end = 2;
    const Point3 centre{5, 5, 0};
    const Index round = d.addCurve(Container::topLevel(), arc, std::span(&centre, 1));
    const Index text = d.addText(Container::topLevel(), "A", {0, 0, 0}, 1, 0);
    const std::vector<GraphicId> order = topIds(d);

    const UndoId u = d.openUndoRecord("Move");
    for (const Index g : {line, round, text}) d.keepGeometryUnderUndoRecord(u, g);
    d.setVertex(line, 1, {7, 8, 0});
    Curve turned = arc;
    turned.radius = 3;
    turned.start = 1;
    d.setCurve(round, turned);
    d.setVertex(round, 0, {6, 6, 0});
    d.ensureExtra(text).rotation = 1.5;
    d.ensureExtra(text).textHeight = 2;
    d.closeUndoRecord(u);

    ASSERT_EQ(d.undo(1), 1);
    EXPECT_EQ(topIds(d), order);
    EXPECT_EQ(d.vertex(line, 1), (Point3{3, 4, 0}));
    EXPECT_EQ(*d.curve(round), arc);
    EXPECT_EQ(d.vertex(round, 0), centre);
    EXPECT_EQ(d.extra(text)->rotation, 0);
    EXPECT_EQ(d.extra(text)->textHeight, 1);
    ASSERT_EQ(d.redo(1), 1);
    EXPECT_EQ(d.vertex(line, 1), (Point3{7, 8, 0}));
    EXPECT_EQ(*d.curve(round), turned);
    EXPECT_EQ(d.extra(text)->rotation, 1.5);
    EXPECT_EQ(topIds(d), order);
}

// --- blocks ----------------------------------------------------------------------------------

TEST(Blocks, ABlockHoldsAnIndependentCopyOfTheGroup) {
    Drawing d;
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const Index shape = d.addGraphic(Container::graphic(group), "GRAPHIC");
    for (const Point3 p : {Point3{2.35, 4.8, 0}, {4.25, 0, 0}, {0, 3, 0}, {4.75, 3, 0}, {1, 0, 0}})
        d.addVertex(shape, p);
    d.graphicProperties(shape).add("Colour", Value::string("red"));
    d.addText(Container::graphic(group), "label", {1, 1, 0}, 0.5, 0);

    const Index b = d.addBlock("MyBlock", group);
    const Block& block = d.block(b);
    EXPECT_EQ(block.name, "MyBlock");
    ASSERT_EQ(block.roots.size(), 1u);
    const Index copy = block.roots[0];
    EXPECT_NE(d.record(copy).id, d.record(group).id);
    const auto kids = d.children(Container::graphic(copy));
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(d.vertexCount(kids[0]), 5u);
    EXPECT_EQ(d.vertex(kids[0], 4), (Point3{1, 0, 0}));
    EXPECT_EQ(d.extra(kids[0])->properties.get("Colour")->value, Value::string("red"));
    EXPECT_EQ(d.typeName(kids[1]), "TEXT");
    EXPECT_EQ(d.extra(kids[1])->text, "label");
    // Block graphics are findable but never drawn; changing the source leaves the copy alone.
    EXPECT_FALSE(d.record(copy).drawn());
    EXPECT_FALSE(d.record(kids[0]).drawn());
    d.setVertex(shape, 0, {9, 9, 9});
    EXPECT_EQ(d.vertex(kids[0], 0), (Point3{2.35, 4.8, 0}));
    // The source stays in the drawing.
    EXPECT_EQ(d.children(Container::topLevel()).size(), 1u);
}

TEST(Blocks, EmptyAndUsedNamesAreRefused) {
    Drawing d;
    const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addBlock("MyBlock", g);
    EXPECT_THROW(d.addBlock("", g), EngineError);
    EXPECT_THROW(d.addBlock("MyBlock", g), EngineError);
    // Names compare exactly: another case or a trailing blank is another name.
    EXPECT_NO_THROW(d.addBlock("myblock", g));
    EXPECT_NO_THROW(d.addBlock("MyBlock ", g));
    EXPECT_EQ(d.blocks().size(), 3u);
    // Found the same way, by name and by id.
    for (Index b = 0; b < 3; ++b) {
        EXPECT_EQ(d.findBlock(d.block(b).name), b);
        EXPECT_EQ(d.findBlock(d.block(b).id), b);
    }
    EXPECT_EQ(d.findBlock("MYBLOCK"), kNone);
}

TEST(Blocks, AGraphicCannotBeCopiedIntoItself) {
    Drawing d;
    const Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    const Index child = d.addGraphic(Container::graphic(group), "GRAPHIC");
    EXPECT_THROW(d.copyGraphic(group, Container::graphic(child)), EngineError);
    EXPECT_NO_THROW(d.copyGraphic(child, Container::graphic(group)));
}

// --- regeneration ----------------------------------------------------------------------------

TEST(Regen, ParametricGraphicsGoThroughTheHandlerOnceAtATime) {
    Drawing d;
    int calls = 0;
    d.setRegenHandler([&](Drawing& dr, Index g) {
        ++calls;
        dr.regenerate(g);  // nested regeneration of the same graphic is ignored
        dr.clearChildren(Container::graphic(g));
        dr.addText(Container::graphic(g), "today", dr.vertex(g, 0), 0.3, 0);
    });
    const Index g = d.addGraphic(Container::topLevel(), "Todaymark.Regen");
    d.ensureExtra(g).regenMethod = "Todaymark.Regen";
    d.addVertex(g, {1, 2, 0});
    d.regenerate(g);
    d.regenerate(g);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(d.children(Container::graphic(g)).size(), 1u);
    // Plain graphics never reach the handler.
    d.regenerate(d.addLine(Container::topLevel(), {}, {1, 1, 0}));
    EXPECT_EQ(calls, 2);
}

// Regenerating is a change to save only when it changed what the graphic shows or holds.
TEST(Regen, OnlyARegenerationThatChangesSomethingMarksTheDrawingModified) {
    Drawing d;
    std::string today = "22.12.2026";
    d.setRegenHandler([&](Drawing& dr, Index g) {
        // Rebuilds its child as a regen method does: cleared, then added anew (a new id).
        dr.clearChildren(Container::graphic(g));
        dr.addText(Container::graphic(g), today, dr.vertex(g, 0), 0.3, 0);
    });
    const Index g = d.addGraphic(Container::topLevel(), "Todaymark.Regen");
    d.ensureExtra(g).regenMethod = "Todaymark.Regen";
    d.addVertex(g, {1, 2, 0});
    d.regenerate(g);
    const Index line = d.addLine(Container::topLevel(), {}, {1, 1, 0});
    d.setModified(false);

    const std::uint64_t revision = d.revision();
    d.regenerate(g);
    d.regenerate(line);
    EXPECT_FALSE(d.modified()) << "the same text again, and a plain graphic";
    EXPECT_GT(d.revision(), revision) << "caches still see a regeneration";

    today = "23.12.2026";
    d.regenerate(g);
    EXPECT_TRUE(d.modified()) << "a new day";
    // Nor does a regeneration take back unsaved changes made before it.
    today = "23.12.2026";
    d.regenerate(g);
    EXPECT_TRUE(d.modified());
}

TEST(Regen, LockCountsNestAndNeverGoBelowZero) {
    Drawing d;
    const Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
    EXPECT_EQ(d.lockRegen(g), 0);
    EXPECT_EQ(d.lockRegen(g), 1);
    d.unlockRegen(g, 1);
    EXPECT_EQ(d.lockRegen(g), 1);
    d.unlockRegen(g, 100);
    EXPECT_EQ(d.lockRegen(g), 0);
    EXPECT_THROW(d.unlockRegen(g, -1), EngineError);
}

TEST(Regen, AHandlerThatFailsLeavesTheGraphicRegenerable) {
    Drawing d;
    bool failing = true;
    int calls = 0;
    d.setRegenHandler([&](Drawing&, Index) {
        ++calls;
        if (failing) throw std::runtime_error("plug-in failed");
    });
    const Index g = d.addGraphic(Container::topLevel(), "X");
    d.ensureExtra(g).regenMethod = "X";
    EXPECT_THROW(d.regenerate(g), std::runtime_error);
    failing = false;
    d.regenerate(g);
    EXPECT_EQ(calls, 2);
}

}  // namespace
