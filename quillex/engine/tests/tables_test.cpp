// Tables (layers, linetypes, text styles) and the styles of graphics.

#include <gtest/gtest.h>

#include <limits>

#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"

using namespace quillex::engine;

namespace {

TEST(Tables, HoldTheFixedEntriesAndFindNamesInAnyCase) {
    Drawing d;
    EXPECT_EQ(d.layers()[0].name, "0");
    EXPECT_EQ(d.linetypes().find("bylayer"), kLinetypeByLayer);
    EXPECT_EQ(d.linetypes().find("CONTINUOUS"), kLinetypeContinuous);
    EXPECT_EQ(d.textStyles().find("standard"), 0u);

    // The new layer takes index 1, after the fixed layer "0"; lookups in any ASCII case must
    // return that same index, while the prefix "Wall" must not match.
    const Index walls = d.addLayer(Layer{.name = "Walls", .color = Color::index(1)});
    EXPECT_EQ(d.layers().find("WALLS"), walls);
    EXPECT_EQ(d.layers().find("walls"), walls);
    EXPECT_EQ(d.layers().find("Wall"), kNone);
    // Uniqueness ignores case too, so "wALLS" collides with "Walls".
    EXPECT_THROW(d.addLayer(Layer{.name = "wALLS"}), EngineError);
    EXPECT_THROW(d.addLayer(Layer{.name = ""}), EngineError);
    // Non-ASCII bytes are compared as they are.
    const Index cyrillic = d.addLayer(Layer{.name = "Стены"});
    EXPECT_EQ(d.layers().find("Стены"), cyrillic);
    EXPECT_EQ(d.layers().find("СТЕНЫ"), kNone);
    // Layer "0", "Walls" and the Cyrillic one make three: the two refused adds left no entry
    // behind.
    EXPECT_EQ(d.layers().size(), 3u);
}

TEST(Tables, RenamingKeepsTheIndexAndTheFixedNames) {
    Drawing d;
    const Index a = d.addLayer(Layer{.name = "A"});
    d.addLayer(Layer{.name = "B"});
    // Replacing swaps the whole record in place, so indices held elsewhere stay valid; the name
    // lookup has to drop "A" and gain "Renamed".
    d.replaceLayer(a, Layer{.name = "Renamed", .color = Color::rgb(0x112233)});
    EXPECT_EQ(d.layers().find("a"), kNone);
    EXPECT_EQ(d.layers().find("RENAMED"), a);
    EXPECT_EQ(d.layers()[a].color.trueColor(), 0x112233);
    EXPECT_THROW(d.replaceLayer(a, Layer{.name = "b"}), EngineError) << "another's name";
    d.replaceLayer(a, Layer{.name = "renamed"});  // its own name in another case
    EXPECT_EQ(d.layers()[a].name, "renamed");
    EXPECT_THROW(d.replaceLayer(0, Layer{.name = "Zero"}), EngineError);
    // Only the name of layer 0 is fixed; its other properties can still be replaced.
    d.replaceLayer(0, Layer{.name = "0", .on = false});
    EXPECT_FALSE(d.layers()[0].on);
    EXPECT_THROW(d.replaceLinetype(kLinetypeContinuous, Linetype{.name = "Solid"}), EngineError);
}

TEST(Tables, RefuseLayersThatNoFileCouldHold) {
    Drawing d;
    // Each entry spoils one field. All share the name "L", so if one were wrongly accepted, the
    // later ones would throw as duplicates anyway; look at the first failure.
    for (const Layer& bad :
         {Layer{.name = "L", .color = Color::byLayer()},
          Layer{.name = "L", .color = Color::byBlock()},
          Layer{.name = "L", .linetype = kLinetypeByLayer}, Layer{.name = "L", .linetype = 99},
          Layer{.name = "L", .lineweight = lineweight::kByLayer},
          Layer{.name = "L", .lineweight = 17}}) {
        EXPECT_THROW(d.addLayer(bad), EngineError);
    }
    EXPECT_EQ(d.layers().size(), 1u);
    // Explicit indices run from 1 to 255, because 0 and 256 are the values aci() reports for
    // by-block and by-layer.
    EXPECT_THROW(Color::index(0), EngineError);
    EXPECT_THROW(Color::index(256), EngineError);
    EXPECT_EQ(Color::index(255).aci(), 255);
    EXPECT_EQ(Color::byLayer().aci(), 256);
    EXPECT_EQ(Color::byBlock().aci(), 0);
    // -1 marks a colour that holds no RGB value; 0 could not, being black.
    EXPECT_EQ(Color::index(3).trueColor(), -1);
}

TEST(Styles, AreSharedByGraphicsAndFollowCopiesNotReusedSlots) {
    Drawing d;
    const Index walls = d.addLayer(Layer{.name = "Walls"});
    const Index a = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(d.styleIndex(a), 0u);
    EXPECT_EQ(d.style(a), GraphicStyle{});

    const GraphicStyle red{.layer = walls, .color = Color::index(1), .lineweight = 35};
    d.setStyle(a, red);
    const Index b = d.addLine(Container::topLevel(), {0, 0, 0}, {2, 0, 0});
    EXPECT_EQ(d.style(b), GraphicStyle{}) << "a graphic added later starts with the default";
    d.setStyle(b, red);
    EXPECT_EQ(d.styleIndex(a), d.styleIndex(b));
    // The default plus one shared red entry: setting an equal style again reuses the entry instead
    // of appending another.
    EXPECT_EQ(d.styles().size(), 2u);

    const Index copy = d.copyGraphic(a, Container::topLevel());
    EXPECT_EQ(d.style(copy), red);
    d.removeGraphic(copy);
    const Index reused = d.addLine(Container::topLevel(), {0, 0, 0}, {3, 0, 0});
    EXPECT_EQ(reused, copy) << "the freed slot is taken again";
    // The slot last held a red copy, so adding a graphic must reset its style index to 0, or the
    // new line would inherit red.
    EXPECT_EQ(d.styleIndex(reused), 0u);
}

TEST(Styles, RefuseWhatTheTablesDoNotHold) {
    Drawing d;
    const Index g = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 0, 0});
    for (const GraphicStyle& bad :
         {GraphicStyle{.layer = 1}, GraphicStyle{.linetype = 3}, GraphicStyle{.lineweight = 12},
          GraphicStyle{.linetypeScale = 0},
          GraphicStyle{.linetypeScale = std::numeric_limits<double>::quiet_NaN()}}) {
        // The NaN scale needs a check of its own kind: every ordered comparison with NaN is false,
        // so a plain "scale <= 0" test would let it through.
        EXPECT_THROW(d.setStyle(g, bad), EngineError);
    }
    EXPECT_THROW(d.setStyleIndex(g, 1), EngineError);
    // Still just the default, so a style must be validated before it is added to the shared list.
    EXPECT_EQ(d.styles().size(), 1u);
    EXPECT_THROW(d.setTextStyle(g, 1), EngineError);
    EXPECT_EQ(d.textStyle(g), 0u);
}

}  // namespace
