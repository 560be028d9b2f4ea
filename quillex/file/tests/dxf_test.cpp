// DXF: what the drawing holds from files ezdxf wrote (each entity kind in each version), round
// trips through DXF, ezdxf's audit of what we write, and damaged files.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <regex>

#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/file/dxf.h"
#include "quillex/file/formats.h"
#include "quillex/file/qxd.h"
#include "testsupport/files.h"
#include "testsupport/programrun.h"

namespace {

using quillex::engine::Box3;
using quillex::engine::Container;
using quillex::engine::Drawing;
using quillex::engine::Index;
using quillex::engine::Point3;
using quillex::engine::Value;
namespace file = quillex::file;
namespace fs = std::filesystem;
using testsupport::readFile;

// Copies the child range into a vector, so that the tests can index it, take its size and call
// back() on it.
std::vector<Index> top(const Drawing& d) {
    auto c = d.children(Container::topLevel());
    return {c.begin(), c.end()};
}

// Gives an empty string when the graphic has no extra record, lacks the property, or holds it with
// another type. A comparison with the expected name then fails as a plain mismatch, with no null
// pointer followed.
std::string stringProperty(const Drawing& d, Index g, std::string_view name) {
    const auto* x = d.extra(g);
    const auto* p = x ? x->properties.get(name) : nullptr;
    return p && p->value.type() == Value::Type::String ? p->value.asString() : std::string();
}

// The z difference counts too, so a point lifted off the plane of its circle is found as well as
// one at the wrong radius.
double distance(Point3 a, Point3 b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// What g draws: its curve's points (chords within a millionth of its size), else its vertices.
std::vector<Point3> drawn(const Drawing& d, Index g) {
    const auto v = d.vertices(g);
    const quillex::engine::Curve* c = d.curve(g);
    if (!c) return {v.begin(), v.end()};
    std::vector<Point3> out;
    quillex::engine::tessellate(*c, v, 1e-6 * quillex::engine::curveSize(*c, v), out);
    return out;
}

// g is a curve of that kind.
const quillex::engine::Curve& curveOf(const Drawing& d, Index g, quillex::engine::CurveKind kind) {
    static const quillex::engine::Curve kNone{};
    const quillex::engine::Curve* c = d.curve(g);
    EXPECT_TRUE(c && c->kind == kind) << "graphic " << g << " is no curve of the kind expected";
    return c && c->kind == kind ? *c : kNone;
}

// What g draws lies on the circle about c with radius r.
void expectOnCircle(const Drawing& d, Index g, Point3 c, double r) {
    const std::vector<Point3> points = drawn(d, g);
    EXPECT_GE(points.size(), 32u);
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(distance(points[i], c), r, 1e-9) << "point " << i;
}

// --- files ezdxf wrote ---------------------------------------------------------------------

struct Sample {
    // First part of the sample's file name: "line" with "R12" gives line_R12.dxf. The kind
    // "unsupported" is also the one whose warning may be non-empty.
    std::string kind;
    // Runs on the drawing just read. An ASSERT that fails inside leaves this function and not the
    // test, so the caller goes on to the round trip and the next file.
    std::function<void(const Drawing&, const file::DxfReport&)> check;
};

const Sample kSamples[] = {
    {"line",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         const Index g = top(d)[0];
         ASSERT_EQ(d.vertexCount(g), 2u);
         EXPECT_EQ(d.vertex(g, 0), (Point3{1, 2, 0}));
         EXPECT_EQ(d.vertex(g, 1), (Point3{4, 6, 0}));
         // On layer "Walls" (colour 3 in its table), in colour 1 of its own.
         const quillex::engine::GraphicStyle& style = d.style(g);
         EXPECT_EQ(d.layers()[style.layer].name, "Walls");
         EXPECT_EQ(d.layers()[style.layer].color, quillex::engine::Color::index(3));
         EXPECT_EQ(style.color, quillex::engine::Color::index(1));
         EXPECT_EQ(d.extra(g), nullptr) << "no properties for what the style holds";
     }},
    {"point",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         ASSERT_EQ(d.vertexCount(top(d)[0]), 1u);
         EXPECT_EQ(d.vertex(top(d)[0], 0), (Point3{3, -2, 1}));
     }},
    {"lwpolyline",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         const Index g = top(d)[0];
         // Its four vertices with their bulges, closed.
         const auto& c = curveOf(d, g, quillex::engine::CurveKind::Polyline);
         ASSERT_EQ(d.vertexCount(g), 4u);
         EXPECT_EQ(d.vertex(g, 1), (Point3{2, 0, 0}));
         EXPECT_TRUE(c.closed);
         EXPECT_EQ(c.bulges, (std::vector<double>{0, 1, 0, 0}));
         // Drawn back to the start; the bulged edge from (2,0) to (2,2) bows out to x = 3.
         const std::vector<Point3> points = drawn(d, g);
         EXPECT_EQ(points.front(), (Point3{0, 0, 0}));
         EXPECT_EQ(points.back(), (Point3{0, 0, 0}));
         double right = 0;
         for (const Point3& p : points) right = std::max(right, p.x);
         EXPECT_NEAR(right, 3, 1e-5);
     }},
    {"polyline2d",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         const Index g = top(d)[0];
         EXPECT_EQ(curveOf(d, g, quillex::engine::CurveKind::Polyline).bulges,
                   (std::vector<double>{0, 1, 0}));
         const std::vector<Point3> points = drawn(d, g);
         ASSERT_GT(points.size(), 4u);
         EXPECT_EQ(points.back(), (Point3{2, 2, 0}));
         // The half circle from (2,0) to (2,2) about (2,1).
         for (std::size_t i = 1; i < points.size(); ++i)
             EXPECT_NEAR(distance(points[i], {2, 1, 0}), 1, 1e-9);
     }},
    {"polyline3d",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         const Index g = top(d)[0];
         ASSERT_EQ(d.vertexCount(g), 3u);
         EXPECT_EQ(d.curve(g), nullptr);
         EXPECT_EQ(d.vertex(g, 1), (Point3{1, 2, 3}));
         EXPECT_EQ(d.vertex(g, 2), (Point3{4, 5, 6}));
     }},
    {"circle",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         const Index g = top(d)[0];
         EXPECT_EQ(curveOf(d, g, quillex::engine::CurveKind::Circle).radius, 2);
         ASSERT_EQ(d.vertexCount(g), 1u);
         EXPECT_EQ(d.vertex(g, 0), (Point3{5, 5, 0}));  // the centre
         expectOnCircle(d, g, {5, 5, 0}, 2);
         const std::vector<Point3> points = drawn(d, g);
         EXPECT_EQ(points.front(), points.back());
     }},
    {"arc",
     [](const Drawing& d, const file::DxfReport&) {
         const Index g = top(d).at(0);
         const auto& c = curveOf(d, g, quillex::engine::CurveKind::Arc);
         EXPECT_EQ(c.radius, 3);
         EXPECT_EQ(c.start, 0);
         EXPECT_NEAR(c.end, std::numbers::pi / 2, 1e-15);
         expectOnCircle(d, g, {0, 0, 0}, 3);
         const std::vector<Point3> points = drawn(d, g);
         EXPECT_NEAR(distance(points.front(), {3, 0, 0}), 0, 1e-12);
         EXPECT_NEAR(distance(points.back(), {0, 3, 0}), 0, 1e-12);
     }},
    {"ellipse",
     [](const Drawing& d, const file::DxfReport&) {
         const Index g = top(d).at(0);
         const auto& c = curveOf(d, g, quillex::engine::CurveKind::Ellipse);
         EXPECT_EQ(c.major, (Point3{4, 0, 0}));
         EXPECT_EQ(c.ratio, 0.5);
         EXPECT_EQ(d.vertex(g, 0), (Point3{1, 1, 0}));
         const std::vector<Point3> points = drawn(d, g);
         ASSERT_GE(points.size(), 32u);
         for (const Point3& p : points) {
             const double u = (p.x - 1) / 4, v = (p.y - 1) / 2;
             EXPECT_NEAR(u * u + v * v, 1, 1e-9);
         }
     }},
    {"spline",
     [](const Drawing& d, const file::DxfReport&) {
         const Index g = top(d).at(0);
         const auto& c = curveOf(d, g, quillex::engine::CurveKind::Spline);
         EXPECT_EQ(c.degree, 3);
         EXPECT_EQ(c.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
         ASSERT_EQ(d.vertexCount(g), 4u);  // the control points
         EXPECT_EQ(d.vertex(g, 1), (Point3{1, 2, 0}));
         const std::vector<Point3> points = drawn(d, g);
         ASSERT_GT(points.size(), 4u);
         // A clamped cubic through its end points, symmetric, peaking at 1.5 (3/4 of 2).
         EXPECT_NEAR(distance(points.front(), {0, 0, 0}), 0, 1e-12);
         EXPECT_NEAR(distance(points.back(), {4, 0, 0}), 0, 1e-12);
         double peak = 0;
         for (const Point3& p : points) peak = std::max(peak, p.y);
         EXPECT_NEAR(peak, 1.5, 1e-6);
     }},
    {"curves",
     [](const Drawing& d, const file::DxfReport&) {
         // Eleven curves, none of them left as chords; the fit-point spline through its points.
         ASSERT_EQ(top(d).size(), 11u);
         for (const Index g : top(d)) EXPECT_NE(d.curve(g), nullptr);
         const Index fitted = top(d)[6];
         const auto& c = curveOf(d, fitted, quillex::engine::CurveKind::Spline);
         EXPECT_TRUE(c.knots.empty());
         ASSERT_EQ(d.vertexCount(fitted), 4u);
         const std::vector<Point3> points = drawn(d, fitted);
         for (std::uint32_t i = 0; i < 4; ++i) {
             const Point3 f = d.vertex(fitted, i);
             double nearest = INFINITY;
             for (std::size_t k = 1; k < points.size(); ++k)
                 nearest = std::min(nearest, quillex::engine::segmentDistance2(
                                                 f.x, f.y, points[k - 1].x, points[k - 1].y,
                                                 points[k].x, points[k].y));
             EXPECT_LT(std::sqrt(nearest), 1e-5) << "fit point " << i;
         }
     }},
    {"text",
     [](const Drawing& d, const file::DxfReport&) {
         const Index g = top(d).at(0);
         EXPECT_EQ(d.typeName(g), "TEXT");
         EXPECT_EQ(d.extra(g)->text, "Hall 12\u00B0");
         EXPECT_EQ(d.extra(g)->textHeight, 2.5);
         // DXF gives the angle of a text in degrees and the drawing holds radians: 30 degrees
         // become pi / 6, about 0.5236.
         EXPECT_NEAR(d.extra(g)->rotation, std::numbers::pi / 6, 1e-15);
         EXPECT_EQ(d.vertex(g, 0), (Point3{7, 8, 0}));
     }},
    {"mtext",
     [](const Drawing& d, const file::DxfReport&) {
         const Index g = top(d).at(0);
         EXPECT_EQ(d.typeName(g), "TEXT");
         // The paragraph break must arrive as a newline within the one text, since both lines are
         // expected in the same graphic.
         EXPECT_EQ(d.extra(g)->text, "First\nSecond");
         EXPECT_EQ(d.extra(g)->textHeight, 1.5);
         EXPECT_EQ(d.vertex(g, 0), (Point3{2, 3, 0}));  // attached bottom left: its baseline
     }},
    {"textalign",
     [](const Drawing& d, const file::DxfReport&) {
         using quillex::engine::TextAlign;
         using quillex::engine::TextBaseline;
         ASSERT_EQ(top(d).size(), 4u);
         const struct {
             TextAlign align;
             TextBaseline baseline;
             Point3 at, second;
         } expected[] = {
             {TextAlign::Center, TextBaseline::Middle, {10, 5, 0}, {}},
             {TextAlign::Right, TextBaseline::Bottom, {20, 1, 0}, {}},
             {TextAlign::Fit, TextBaseline::Baseline, {0, 0, 0}, {8, 0, 0}},
             {TextAlign::Aligned, TextBaseline::Baseline, {0, 10, 0}, {6, 12, 0}},
         };
         for (std::size_t i = 0; i < std::size(expected); ++i) {
             SCOPED_TRACE(i);
             const Index g = top(d)[i];
             const auto& f = d.textFormat(g);
             EXPECT_EQ(f.align, expected[i].align);
             EXPECT_EQ(f.baseline, expected[i].baseline);
             EXPECT_EQ(d.vertex(g, 0), expected[i].at);
             EXPECT_EQ(f.alignPoint, expected[i].second);
             EXPECT_FALSE(f.paragraphs);
         }
         EXPECT_EQ(d.textFormat(top(d)[0]).widthFactor, 0.8);
         EXPECT_EQ(d.textFormat(top(d)[0]).oblique, 15);
     }},
    {"mtextbox",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_GE(top(d).size(), 1u);
         const Index g = top(d)[0];
         const auto& f = d.textFormat(g);
         EXPECT_TRUE(f.paragraphs);
         EXPECT_EQ(f.attachment, 5);
         EXPECT_EQ(f.referenceWidth, 10);
         EXPECT_EQ(f.lineSpacing, 1.5);
         EXPECT_EQ(f.content, "One two three four five six\\PSecond {\\H2x;big} line");
         EXPECT_EQ(d.extra(g)->text, "One two three four five six\nSecond big line");
         EXPECT_EQ(d.vertex(g, 0), (Point3{3, 4, 0}));
         if (top(d).size() < 2) return;
         // The columns' copy of the values after group 101 moves nothing.
         const Index columns = top(d)[1];
         EXPECT_EQ(d.vertex(columns, 0), (Point3{2, 3, 0}));
         EXPECT_EQ(d.extra(columns)->textHeight, 1.5);
         EXPECT_EQ(d.extra(columns)->rotation, 0);
         EXPECT_EQ(d.extra(columns)->text, "Column one\nColumn two");
     }},
    {"insert",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(d.blocks().size(), 1u);
         EXPECT_EQ(d.blocks()[0].name, "Door");
         // The definition is relative to its base point (1, 0).
         const auto defined = d.children(Container::block(0));
         ASSERT_EQ(defined.size(), 2u);
         EXPECT_EQ(d.vertex(defined[0], 0), (Point3{0, 0, 0}));
         EXPECT_EQ(d.vertex(defined[0], 1), (Point3{2, 0, 0}));
         // The insert: a reference to the block, scaled 2, turned 90°, at (10, 5), which
         // places the block's graphics there.
         ASSERT_EQ(top(d).size(), 1u);
         const Index ref = top(d)[0];
         EXPECT_EQ(d.typeName(ref), "INSERT");
         ASSERT_NE(d.reference(ref), nullptr);
         EXPECT_EQ(d.reference(ref)->block, 0u);
         EXPECT_EQ(d.reference(ref)->scale, (Point3{2, 2, 1}));
         EXPECT_EQ(d.vertex(ref, 0), (Point3{10, 5, 0}));
         std::vector<std::pair<Index, quillex::engine::Placement>> placed;
         d.forEachPlaced(ref, [&](Index g, const quillex::engine::Placement& p, Index) {
             placed.emplace_back(g, p);
         });
         ASSERT_EQ(placed.size(), 2u);
         EXPECT_EQ(placed[0].first, defined[0]);
         EXPECT_NEAR(distance(placed[0].second.apply(d.vertex(defined[0], 0)), {10, 5, 0}), 0,
                     1e-12);
         EXPECT_NEAR(distance(placed[0].second.apply(d.vertex(defined[0], 1)), {10, 9, 0}), 0,
                     1e-12);
         const quillex::engine::Box3 box = d.extents(ref);
         EXPECT_NEAR(box.min.x, 9, 1e-12);  // the circle of radius 1 round the insertion point
         EXPECT_NEAR(box.min.y, 4, 1e-12);
         EXPECT_NEAR(box.max.y, 9, 1e-12);
     }},
    {"blocks",
     [](const Drawing& d, const file::DxfReport&) {
         // Each insert a reference: the block's graphics are held once, in the block.
         const auto refs = top(d);
         ASSERT_EQ(refs.size(), 4u);
         for (const Index g : refs) ASSERT_NE(d.reference(g), nullptr);
         const Index box = d.findBlock("Box");
         ASSERT_NE(box, quillex::engine::kNone);
         EXPECT_EQ(d.children(Container::block(box)).size(), 4u);
         const Index definition = d.children(Container::block(box))[3];
         EXPECT_EQ(d.typeName(definition), "ATTDEF");
         EXPECT_EQ(stringProperty(d, definition, "Tag"), "NAME");
         EXPECT_EQ(stringProperty(d, definition, "Prompt"), "Name?");
         // Attributes: the reference's child texts, by tag; an invisible one stays, unseen.
         const auto attributes = d.children(Container::graphic(refs[0]));
         ASSERT_EQ(attributes.size(), 2u);
         EXPECT_EQ(stringProperty(d, attributes[0], "Tag"), "NAME");
         EXPECT_EQ(d.extra(attributes[0])->text, "first");
         EXPECT_TRUE(d.style(attributes[0]).visible);
         EXPECT_EQ(stringProperty(d, attributes[1], "Tag"), "CODE");
         EXPECT_FALSE(d.style(attributes[1]).visible);
         // Where the references put the block (its base point (1, 1) at the insertion point).
         const struct {
             Index ref;
             Box3 box;
         } placed[] = {{refs[1], {{19, 9, 0}, {21, 10, 0}}},   // mirrored
                       {refs[2], {{-1, 19, 0}, {9, 22, 0}}}};  // 3 columns, 2 rows
         for (const auto& p : placed) {
             const Box3 b = d.extents(p.ref);
             EXPECT_NEAR(distance(b.min, p.box.min), 0, 1e-9);
             EXPECT_NEAR(distance(b.max, p.box.max), 0, 1e-9);
         }
         EXPECT_EQ(d.reference(refs[2])->columns, 3);
         EXPECT_EQ(d.reference(refs[2])->rows, 2);
         // Nested: two references to Box in Pair, each drawing Box's three graphics (its
         // attribute's definition is not drawn).
         int nested = 0;
         d.forEachPlaced(refs[3], [&](Index, const quillex::engine::Placement& at, Index) {
             EXPECT_NEAR(std::abs(at.determinant()), 4, 1e-9);  // scaled by 2 in x and y
             ++nested;
         });
         EXPECT_EQ(nested, 6);
     }},
    {"paper",
     [](const Drawing& d, const file::DxfReport&) {
         ASSERT_EQ(top(d).size(), 1u);
         // Paper space graphics are children of the top level like those of the model. The Layout
         // property is what tells them apart.
         EXPECT_EQ(stringProperty(d, top(d)[0], "Layout"), "*Paper_Space");
         EXPECT_EQ(d.vertex(top(d)[0], 1), (Point3{100, 50, 0}));
     }},
    {"tables",
     [](const Drawing& d, const file::DxfReport&) {
         using quillex::engine::Color;
         const auto layer = [&](std::string_view name) {
             const Index i = d.layers().find(name);
             EXPECT_NE(i, quillex::engine::kNone) << name;
             return i == quillex::engine::kNone ? quillex::engine::Layer{} : d.layers()[i];
         };
         const Index dashDot = d.linetypes().find("DASHDOT2");
         ASSERT_NE(dashDot, quillex::engine::kNone);
         EXPECT_EQ(d.linetypes()[dashDot].description, "Dash dot __ . __ .");
         EXPECT_EQ(d.linetypes()[dashDot].pattern, (std::vector<double>{0.5, -0.25, 0, -0.25}));
         EXPECT_EQ(layer("Hidden").color, Color::index(5));
         EXPECT_EQ(layer("Hidden").linetype, dashDot);
         EXPECT_FALSE(layer("Off").on);
         EXPECT_EQ(layer("Off").color, Color::index(6));
         EXPECT_TRUE(layer("Frozen").frozen);
         EXPECT_TRUE(layer("Locked").locked);
         EXPECT_TRUE(layer("Walls").on && !layer("Walls").frozen && !layer("Walls").locked);
         const Index narrow = d.textStyles().find("Narrow");
         ASSERT_NE(narrow, quillex::engine::kNone);
         EXPECT_EQ(d.textStyles()[narrow].font, "romans.shx");
         EXPECT_EQ(d.textStyles()[narrow].widthFactor, 0.75);
         EXPECT_EQ(d.textStyles()[narrow].oblique, 15);

         const auto g = top(d);
         ASSERT_GE(g.size(), 3u);
         EXPECT_EQ(d.layers()[d.style(g[0]).layer].name, "Hidden");
         EXPECT_EQ(d.style(g[0]).color, Color::byLayer());
         EXPECT_EQ(d.style(g[0]).linetype, quillex::engine::kLinetypeByLayer);
         EXPECT_EQ(d.style(g[1]).color, Color::byBlock());
         EXPECT_EQ(d.style(g[1]).linetype, dashDot);
         EXPECT_EQ(d.textStyle(g[2]), narrow);
         if (g.size() == 3) return;  // R12 has no more
         EXPECT_EQ(layer("Locked").lineweight, 35);
         EXPECT_FALSE(layer("Off").plot);
         const quillex::engine::GraphicStyle& own = d.style(g[3]);
         EXPECT_EQ(own.lineweight, 50);
         EXPECT_EQ(own.linetypeScale, 2.5);
         // True colours came with R2004: ezdxf leaves them out of R2000 files.
         if (own.color == Color::byLayer()) return;
         EXPECT_EQ(own.color, Color::rgb(0x0A0B0C));
         EXPECT_EQ(layer("Locked").color, Color::rgb(0xFF8000));
     }},
    {"solids",
     [](const Drawing& d, const file::DxfReport&) {
         // Their outlines, closed, in the order they are drawn; the face's hidden edge pen up.
         ASSERT_EQ(top(d).size(), 3u);
         const Index solid = top(d)[0], face = top(d)[1], trace = top(d)[2];
         EXPECT_EQ(d.typeName(solid), "SOLID");
         const auto s = d.vertices(solid);
         EXPECT_EQ(std::vector<Point3>(s.begin(), s.end()),
                   (std::vector<Point3>{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}}));
         EXPECT_EQ(d.typeName(face), "3DFACE");
         ASSERT_EQ(d.vertexCount(face), 5u);
         EXPECT_EQ(d.vertex(face, 2), (Point3{1, 1, 3}));
         EXPECT_EQ(d.vertexFlags(face, 1) & quillex::engine::vertexflag::kPenDown, 1);
         EXPECT_EQ(d.vertexFlags(face, 2) & quillex::engine::vertexflag::kPenDown, 0);
         EXPECT_EQ(d.typeName(trace), "TRACE");
         const auto t = d.vertices(trace);
         EXPECT_EQ(std::vector<Point3>(t.begin(), t.end()),
                   (std::vector<Point3>{{0, 3, 0}, {4, 3, 0}, {4, 4, 0}, {0, 4, 0}, {0, 3, 0}}));
     }},
    {"hatches",
     [](const Drawing& d, const file::DxfReport&) {
         using quillex::engine::CurveKind;
         ASSERT_EQ(top(d).size(), 3u);
         for (const Index g : top(d)) EXPECT_EQ(d.typeName(g), "HATCH");
         // The solid square and its island, polyline paths with their bulge.
         const auto& solid = *curveOf(d, top(d)[0], CurveKind::Fill).fill.fill;
         EXPECT_TRUE(solid.solid);
         EXPECT_EQ(d.layers()[d.style(top(d)[0]).layer].name, "Walls");
         ASSERT_EQ(solid.paths.size(), 2u);
         EXPECT_EQ(solid.paths[1].edges.at(0).curve.bulges, (std::vector<double>{0, 0.5, 0, 0}));
         EXPECT_EQ(d.vertex(top(d)[0], 5), (Point3{7, 3, 0}));
         // ANSI31 at 15 degrees and half the size: its line at 45 + 15 degrees, 3.175 / 2 apart.
         const auto& pattern = *curveOf(d, top(d)[1], CurveKind::Fill).fill.fill;
         EXPECT_FALSE(pattern.solid);
         EXPECT_EQ(pattern.pattern, "ANSI31");
         EXPECT_NEAR(pattern.patternAngle, 15 * std::numbers::pi / 180, 1e-12);
         EXPECT_EQ(pattern.patternScale, 0.5);
         ASSERT_EQ(pattern.lines.size(), 1u);
         EXPECT_NEAR(pattern.lines[0].angle, 60 * std::numbers::pi / 180, 1e-12);
         EXPECT_NEAR(std::hypot(pattern.lines[0].offset.x, pattern.lines[0].offset.y), 3.175 / 2,
                     1e-9);
         // Its boundary: a line, an arc run clockwise, half an ellipse and a spline.
         ASSERT_EQ(pattern.paths.size(), 1u);
         const auto& edges = pattern.paths[0].edges;
         ASSERT_EQ(edges.size(), 4u);
         EXPECT_EQ(edges[0].curve.kind, CurveKind::Polyline);
         EXPECT_EQ(edges[1].curve.kind, CurveKind::Arc);
         EXPECT_TRUE(edges[1].clockwise);
         EXPECT_EQ(edges[1].curve.radius, 5);
         EXPECT_EQ(edges[2].curve.kind, CurveKind::Ellipse);
         EXPECT_EQ(edges[2].curve.ratio, 0.4);
         EXPECT_EQ(edges[3].curve.kind, CurveKind::Spline);
         EXPECT_EQ(edges[3].vertices, 4u);
         // Evaluated, the ring goes round without a gap: each edge starts where one ended,
         // the arc bowing in to x = 25.
         const auto rings = quillex::engine::fillRings(pattern, d.vertices(top(d)[1]), 1e-4);
         ASSERT_EQ(rings.size(), 1u);
         double mostStep = 0, leftOfArc = 100;
         for (std::size_t i = 0; i < rings[0].size(); ++i) {
             const Point3 a = rings[0][i], b = rings[0][(i + 1) % rings[0].size()];
             mostStep = std::max(mostStep, distance(a, b));
             if (a.y > 2 && a.y < 8 && a.x > 22) leftOfArc = std::min(leftOfArc, a.x);
         }
         EXPECT_LE(mostStep, 10.0 + 1e-9);  // no step longer than the line edge
         EXPECT_NEAR(leftOfArc, 25, 1e-3);
         // A whole circle as one arc edge.
         const auto& round = *curveOf(d, top(d)[2], CurveKind::Fill).fill.fill;
         EXPECT_EQ(round.paths.at(0).edges.at(0).curve.kind, CurveKind::Circle);
         const quillex::engine::Box3 box = d.extents(top(d)[2]);
         EXPECT_NEAR(box.min.x, 41, 1e-9);
         EXPECT_NEAR(box.max.y, 9, 1e-9);
     }},
    {"pictures",
     [](const Drawing& d, const file::DxfReport&) {
         using quillex::engine::CurveKind;
         using quillex::engine::FillKind;
         ASSERT_EQ(top(d).size(), 3u);
         // The image: its frame from (0, 0) to (8, 4), its file as the drawing names it.
         EXPECT_EQ(d.typeName(top(d)[1]), "IMAGE");
         const auto& image = *curveOf(d, top(d)[1], CurveKind::Fill).fill.fill;
         EXPECT_EQ(image.kind, FillKind::Image);
         EXPECT_EQ(image.file, "C:\\Pictures\\flag.png");
         EXPECT_EQ(image.pixelsWide, 4);
         const quillex::engine::Box3 frame = d.extents(top(d)[1]);
         EXPECT_NEAR(distance(frame.min, {0, 0, 0}), 0, 1e-9);
         EXPECT_NEAR(distance(frame.max, {8, 4, 0}), 0, 1e-9);
         // The wipeout: its four corners.
         EXPECT_EQ(d.typeName(top(d)[2]), "WIPEOUT");
         EXPECT_EQ(curveOf(d, top(d)[2], CurveKind::Fill).fill.fill->kind, FillKind::Wipeout);
         const quillex::engine::Box3 mask = d.extents(top(d)[2]);
         EXPECT_NEAR(distance(mask.min, {5, 8, 0}), 0, 1e-9);
         EXPECT_NEAR(distance(mask.max, {15, 12, 0}), 0, 1e-9);
     }},
    {"unsupported",
     [](const Drawing& d, const file::DxfReport& report) {
         EXPECT_EQ(top(d).size(), 1u);
         EXPECT_NE(report.warning.find("2 entities were left out"), std::string::npos)
             << report.warning;
         EXPECT_NE(report.warning.find("2 POLYLINE mesh"), std::string::npos) << report.warning;
     }},
};

fs::path samples() {
    // A variable that is not set and one set to nothing both give an empty path, which makes the
    // test skip.
    const char* dir = std::getenv("QX_DXF_SAMPLES");
    return dir ? fs::path(dir) : fs::path();
}

TEST(DxfSamples, EachKindInEachVersion) {
    if (samples().empty()) GTEST_SKIP() << "no ezdxf: QX_DXF_SAMPLES is not set";
    int files = 0;
    for (const Sample& s : kSamples)
        for (const char* version : {"R12", "R2000", "R2010", "R2018"}) {
            const fs::path path = samples() / (s.kind + "_" + version + ".dxf");
            if (!fs::exists(path)) continue;  // a kind that version does not have
            SCOPED_TRACE(path.filename().string());
            ++files;
            Drawing d;
            file::DxfReport report;
            // An exception ends the test here, because the checks below would otherwise run on a
            // drawing that was read in part.
            ASSERT_NO_THROW(report = file::readDxfFile(path.string(), d)) << path;
            if (s.kind != "unsupported") {
                EXPECT_EQ(report.warning, "");
            }
            s.check(d, report);
            // And the same through our writer.
            Drawing again;
            file::readDxf(file::writeDxf(d), "again.dxf", again);
            // The ids are compared as well, unlike in the fixture's round trip below: both
            // drawings took their graphics from DXF in the same order, so their .qxd texts must be
            // equal throughout.
            EXPECT_EQ(file::writeDrawing(again), file::writeDrawing(d));
        }
    // Files that do not exist are passed over above, so an empty folder would pass without this
    // bound. The 14 kinds in 4 versions make 56 names at most, which leaves room for kinds an
    // older version lacks.
    EXPECT_GT(files, 40) << "the samples were not all made";
}

// Layouts as ezdxf writes them: each with its name, tab, block and viewports (the paper's own
// first viewport left out), kept through .qxd.
TEST(DxfSamples, LayoutsKeepTheirViewports) {
    if (samples().empty()) GTEST_SKIP() << "no ezdxf: QX_DXF_SAMPLES is not set";
    for (const char* version : {"R2000", "R2018"}) {
        SCOPED_TRACE(version);
        Drawing d;
        file::readDxfFile((samples() / (std::string("layouts_") + version + ".dxf")).string(), d);
        ASSERT_EQ(d.layouts().size(), 2u);
        const quillex::engine::Layout& first = d.layouts()[0];
        EXPECT_EQ(first.name, "Layout1");
        EXPECT_EQ(first.block, "*Paper_Space");
        ASSERT_EQ(first.viewports.size(), 1u);
        const quillex::engine::Viewport& vp = first.viewports[0];
        EXPECT_EQ(vp.centre, (Point3{100, 80, 0}));
        EXPECT_EQ(vp.width, 80);
        EXPECT_EQ(vp.height, 60);
        EXPECT_EQ(vp.viewCentre, (Point3{5, 5, 0}));
        EXPECT_EQ(vp.viewHeight, 30);
        EXPECT_EQ(vp.scale(), 2);
        const quillex::engine::Layout* second = d.findLayout("sheet b");
        ASSERT_NE(second, nullptr);
        EXPECT_GT(second->order, first.order);
        EXPECT_NE(second->block, first.block);
        EXPECT_EQ(second->viewports.size(), 1u);
        // The model holds the circle; Layout1's line is its graphic, apart.
        ASSERT_EQ(top(d).size(), 2u);
        EXPECT_EQ(stringProperty(d, top(d)[0], "Layout"), "");
        EXPECT_EQ(stringProperty(d, top(d)[1], "Layout"), "*Paper_Space");
        // .qxd keeps them.
        Drawing again;
        file::readDrawing(file::writeDrawing(d), "again.qxd", again);
        EXPECT_EQ(again.layouts(), d.layouts());
    }
}

// --- round trips ---------------------------------------------------------------------------

// The .qxd text without graphic ids, which DXF does not keep.
std::string withoutIds(const std::string& qxd) {
    // Turns {"id":12,"type":"GROUP" into {"type":"GROUP". The pattern needs the id to be the first
    // key and to be followed by another one, so it depends on the writer's key order.
    return std::regex_replace(qxd, std::regex("\\{\"id\":[0-9]+,"), "{");
}

// In R12 what it has no group for travels as extended data: files written so read the same.
TEST(DxfRoundTrip, KeepsEverythingTheModelHoldsButIds) {
    for (const file::DxfVersion version : {file::DxfVersion::R2004, file::DxfVersion::R12})
        for (const char* fixture : {"everything.qxd", "curves.qxd", "tables.qxd"}) {
            SCOPED_TRACE(std::string(fixture) +
                         (version == file::DxfVersion::R12 ? " in R12" : " in R2004"));
            const std::string text =
                readFile(fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures" / fixture);
            Drawing d;
            file::readDrawing(text, fixture, d);
            const std::string dxf = file::writeDxf(d, {.version = version});
            EXPECT_NE(dxf.find(version == file::DxfVersion::R12 ? "AC1009" : "AC1018"),
                      std::string::npos);
            Drawing back;
            const file::DxfReport report = file::readDxf(dxf, "back.dxf", back);
            EXPECT_EQ(report.warning, "");
            EXPECT_EQ(withoutIds(file::writeDrawing(back)), withoutIds(file::writeDrawing(d)));
            // Written again, the DXF is the same text.
            EXPECT_EQ(file::writeDxf(back, {.version = version}), dxf);
        }
}

// A graphic's properties come back in their order, however often it goes through DXF: an
// empty "Layer" (no layer the entity can name) and a "Layout" swapped places on the way.
TEST(DxfRoundTrip, PropertiesKeepTheirOrder) {
    Drawing d;
    const Index line = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
    d.graphicProperties(line).set("Layer", Value::string(""));
    d.graphicProperties(line).set("Layout", Value::string("*Paper_Space"));
    d.graphicProperties(line).set("Note", Value::i2(3));
    const std::string qxd = withoutIds(file::writeDrawing(d));
    Drawing once, twice;
    file::readDxf(file::writeDxf(d), "once.dxf", once);
    file::readDxf(file::writeDxf(once), "twice.dxf", twice);
    EXPECT_EQ(withoutIds(file::writeDrawing(once)), qxd);
    EXPECT_EQ(withoutIds(file::writeDrawing(twice)), qxd);
}

TEST(DxfRoundTrip, TextsKeepWhatDxfWouldOtherwiseReadAsCodes) {
    Drawing d;
    const std::string texts[] = {"100%",
                                 "%%d stays",
                                 "50%%%",
                                 "caret ^ and ^J",
                                 "two\nlines",
                                 "Zo\u00EB \U0001F600",
                                 "\\U+0041 is not A?"};
    for (const std::string& t : texts) d.addText(Container::topLevel(), t, {1, 2, 3}, 0.5, 0.25);
    Drawing back;
    file::readDxf(file::writeDxf(d), "texts.dxf", back);
    ASSERT_EQ(top(back).size(), std::size(texts));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const Index g = top(back)[i];
        if (texts[i].starts_with("\\U+")) continue;  // DXF has no way to write that one
        EXPECT_EQ(back.extra(g)->text, texts[i]);
        EXPECT_EQ(back.extra(g)->rotation, 0.25);
        if (texts[i].find('\n') == std::string::npos) {
            EXPECT_EQ(back.vertex(g, 0), (Point3{1, 2, 3}));
            continue;
        }
        // Lines are paragraphs, not control characters; the box hangs from the first line's top.
        EXPECT_TRUE(back.textFormat(g).paragraphs);
        EXPECT_EQ(back.textFormat(g).attachment, 1);
        EXPECT_NEAR(
            distance(back.vertex(g, 0), {1 - 0.5 * std::sin(0.25), 2 + 0.5 * std::cos(0.25), 3}), 0,
            1e-12);
    }
    EXPECT_EQ(file::writeDxf(d).find("^J"), std::string::npos);
}

// Angles kept in radians go back as the degrees they were read as (30, not
// 29.999999999999996), and the signs TEXT and MTEXT have codes for as those codes, which other
// programs read (they show "\U+00B0" as it stands).
TEST(DxfRoundTrip, AnglesAndSignsAreWrittenAsTheyWereRead) {
    const std::string dxf =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nDoor\n70\n0\n10\n0\n20\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n2.5\n1\nHall 12%%d %%c5 %%p1\n50\n30\n"
        "0\nARC\n8\n0\n10\n0\n20\n0\n40\n3\n50\n30\n51\n70.1\n"
        "0\nINSERT\n8\n0\n2\nDoor\n10\n0\n20\n0\n50\n15\n"
        "0\nMTEXT\n8\n0\n10\n0\n20\n9\n40\n1\n1\nAngle 45%%d\\P%%C10 %%x\n"
        "0\nENDSEC\n0\nEOF\n";
    Drawing d;
    file::readDxf(dxf, "angles.dxf", d);
    ASSERT_EQ(top(d).size(), 4u);
    EXPECT_EQ(d.extra(top(d)[0])->text, "Hall 12\u00B0 \u23005 \u00B11");
    EXPECT_EQ(d.extra(top(d)[3])->text, "Angle 45\u00B0\n\u230010 %%x");
    for (const file::DxfVersion version : {file::DxfVersion::R2004, file::DxfVersion::R12}) {
        const std::string out = file::writeDxf(d, {.version = version});
        const bool r12 = version == file::DxfVersion::R12;
        for (const char* written :
             {"\n  1\nHall 12%%d %%c5 %%p1\n", "\n 50\n30\n", "\n 51\n70.1\n", "\n 50\n15\n",
              r12 ? "\n  1\nAngle 45%%d\n" : "\n  1\nAngle 45%%d\\P%%c10 %%x\n"})
            EXPECT_NE(out.find(written), std::string::npos) << written << " in\n" << out;
        EXPECT_EQ(out.find("\n1040\n"), std::string::npos) << "no exact angle needed";
        Drawing back;
        file::readDxf(out, "back.dxf", back);
        EXPECT_EQ(back.extra(top(back)[0])->text, d.extra(top(d)[0])->text);
        if (!r12) {
            EXPECT_EQ(back.extra(top(back)[3])->text, d.extra(top(d)[3])->text);
        }
        EXPECT_EQ(back.extra(top(back)[0])->rotation, d.extra(top(d)[0])->rotation);
    }
}

TEST(DxfRoundTrip, ByExtensionThroughTheFileLayer) {
    // A folder of its own: the suites of two builds may run at the same time.
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path dir = scratch.path().toStdString();
    Drawing d;
    d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
    // The format follows the last extension, whatever its case: B.DXF is DXF, while b.dxf.qxd is
    // .qxd although it has .dxf inside.
    EXPECT_EQ(file::formatOf("a/B.DXF"), file::Format::Dxf);
    EXPECT_EQ(file::formatOf("a/b.dxf.qxd"), file::Format::Qxd);
    file::writeFile(d, (dir / "one.DXF").string());
    // The unqualified readFile is the test helper that returns the bytes of a file. The
    // file::readFile below reads a drawing and picks the format itself.
    EXPECT_TRUE(readFile(dir / "one.DXF").starts_with("  0\nSECTION\n"));
    Drawing back;
    file::readFile((dir / "one.DXF").string(), back);
    EXPECT_EQ(back.graphicCount(), 1u);
    EXPECT_EQ(back.title(), "one.DXF");
}

// --- ezdxf reads what we write -------------------------------------------------------------

TEST(DxfAudit, EzdxfAuditsOurFilesWithoutErrors) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    // A folder of its own: the suites of two builds may run at the same time.
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path dir = scratch.path().toStdString();
    Drawing d;
    file::readDrawing(
        readFile(fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures/everything.qxd"),
        "everything.qxd", d);
    d.graphicProperties(top(d)[0]).set("Layer", Value::string("Walls"));
    d.graphicProperties(top(d)[0]).set("Layout", Value::string("*Paper_Space"));
    QStringList files;
    file::writeDxfFile(d, (dir / "everything.dxf").string());
    files << QString::fromStdString((dir / "everything.dxf").string());
    for (const fs::path& sample :
         {fs::path(QXD_SOURCE_DIR) / "samples/model.qxd",
          fs::path(QXD_SOURCE_DIR) / "samples/paper.qxd",
          fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures/curves.qxd",
          fs::path(QXD_SOURCE_DIR) / "quillex/file/tests/fixtures/tables.qxd"}) {
        Drawing s;
        file::readDrawingFile(sample.string(), s);
        const fs::path out = dir / sample.filename().replace_extension(".dxf");
        file::writeDxfFile(s, out.string());
        files << QString::fromStdString(out.string());
    }
    const testsupport::ProgramRun audit = testsupport::runProgram(
        QStringLiteral(QX_EZDXF_PYTHON),
        QStringList{QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/audit.py")} + files);
    EXPECT_EQ(audit.status, 0) << (audit.out + audit.err).toStdString();
#endif
}

// ezdxf reads back from what we write the curves, solids, faces and texts it wrote, with their
// values, and its audit of our file finds nothing.
TEST(DxfAudit, EzdxfReadsBackTheCurvesItWrote) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    if (samples().empty()) GTEST_SKIP() << "no ezdxf: QX_DXF_SAMPLES is not set";
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path dir = scratch.path().toStdString();
    int files = 0;
    for (const char* kind :
         {"circle", "arc", "ellipse", "spline", "lwpolyline", "polyline2d", "curves", "solids",
          "hatches", "pictures", "text", "textalign", "mtextbox"})
        for (const char* version : {"R12", "R2000", "R2018"}) {
            const std::string name = std::string(kind) + "_" + version + ".dxf";
            if (!fs::exists(samples() / name)) continue;
            SCOPED_TRACE(name);
            Drawing d;
            file::readDxfFile((samples() / name).string(), d);
            file::writeDxfFile(d, (dir / name).string());
            const testsupport::ProgramRun compare = testsupport::runProgram(
                QStringLiteral(QX_EZDXF_PYTHON),
                {QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/compare.py"),
                 QString::fromStdString((samples() / name).string()),
                 QString::fromStdString((dir / name).string())});
            EXPECT_EQ(compare.status, 0) << (compare.out + compare.err).toStdString();
            ++files;
        }
    EXPECT_GT(files, 15);
#endif
}

// ezdxf reads the same layers (colours, linetypes, flags) and entities from what we write as
// from the file we read: a saved drawing keeps its layers' colours.
TEST(DxfAudit, EzdxfReadsTheSameLayersAndEntitiesBack) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    if (samples().empty()) GTEST_SKIP() << "no ezdxf: QX_DXF_SAMPLES is not set";
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto describe = [](const fs::path& path) {
        const testsupport::ProgramRun run = testsupport::runProgram(
            QStringLiteral(QX_EZDXF_PYTHON),
            {QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/describe.py"),
             QString::fromStdString(path.string())});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.toStdString();
    };
    for (const char* name : {"tables_R12.dxf", "tables_R2000.dxf", "line_R2018.dxf"}) {
        SCOPED_TRACE(name);
        Drawing d;
        file::readDxfFile((samples() / name).string(), d);
        const fs::path ours = fs::path(scratch.path().toStdString()) / name;
        file::writeDxfFile(d, ours.string());
        const std::string original = describe(samples() / name);
        EXPECT_NE(original.find("layer walls color=3"), std::string::npos) << original;
        EXPECT_EQ(describe(ours), original);
    }
#endif
}

// ezdxf reads the same references back from what we write, and from what we write of the
// .qxd they were kept in: blocks, insertion points, scales, rotations, arrays, nesting and
// attributes with their tags, values and visibility; each block's entities by type.
TEST(DxfAudit, EzdxfReadsTheSameReferencesBack) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    if (samples().empty()) GTEST_SKIP() << "no ezdxf: QX_DXF_SAMPLES is not set";
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto references = [](const fs::path& path) {
        const testsupport::ProgramRun run = testsupport::runProgram(
            QStringLiteral(QX_EZDXF_PYTHON),
            {QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/references.py"),
             QString::fromStdString(path.string())});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.toStdString();
    };
    for (const char* name : {"blocks_R2000.dxf", "blocks_R2018.dxf"}) {
        SCOPED_TRACE(name);
        Drawing d;
        file::readDxfFile((samples() / name).string(), d);
        const fs::path dir = scratch.path().toStdString();
        file::writeDxfFile(d, (dir / name).string());
        Drawing kept;
        file::readDrawing(file::writeDrawing(d), "kept.qxd", kept);
        file::writeDxfFile(kept, (dir / "kept.dxf").string());
        const std::string original = references(samples() / name);
        EXPECT_NE(
            original.find("model INSERT Box 10 10 0 1 1 1 0 1 1 0 0 [NAME=first/0;CODE=hidden/1]"),
            std::string::npos)
            << original;
        EXPECT_EQ(references(dir / name), original);
        EXPECT_EQ(references(dir / "kept.dxf"), original);
    }
#endif
}

// ezdxf reads the styles of what we write from their own groups (true colours, lineweights,
// linetype scales, visibility, a layer's plot flag), polylines as LWPOLYLINE with their bulges
// and widths, a spline with its degree, knots and weights; names other programs refuse are
// mended; its audit finds nothing to mend.
TEST(DxfAudit, EzdxfReadsStylesAndCurvesFromTheirOwnGroups) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    using quillex::engine::Color;
    using quillex::engine::Curve;
    using quillex::engine::CurveKind;
    Drawing d;
    const Index dashed = d.addLinetype({.name = "Dashed", .pattern = {0.5, -0.25}});
    const Index walls = d.addLayer({.name = "Walls",
                                    .color = Color::rgb(0x123456),
                                    .linetype = dashed,
                                    .lineweight = 35,
                                    .plot = false});
    d.addLayer({.name = "A_B"});
    const Index odd = d.addLayer({.name = "A?B", .color = Color::index(3)});
    const Index line = d.addLine(Container::topLevel(), {0, 0, 0}, {1, 1, 0});
    d.setStyle(line, {.layer = walls,
                      .color = Color::rgb(0xA0B0C0),
                      .lineweight = 50,
                      .visible = false,
                      .linetypeScale = 2.5});
    const Index circle = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(circle, {2, 3, 0});
    d.setCurve(circle, Curve{.kind = CurveKind::Circle, .radius = 1.5});
    d.setStyle(circle, {.layer = odd, .color = Color::index(5)});
    const Index bulged = d.addGraphic(Container::topLevel(), "GRAPHIC");
    for (const Point3 p : {Point3{0, 0, 0}, Point3{4, 0, 0}, Point3{4, 2, 0}})
        d.addVertex(bulged, p);
    d.setCurve(bulged, Curve{.kind = CurveKind::Polyline,
                             .closed = true,
                             .bulges = {0, 0.5, 0},
                             .widths = {0.1, 0.2, 0, 0, 0, 0}});
    const Index square = d.addGraphic(Container::topLevel(), "GRAPHIC");
    for (const Point3 p : {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{0, 0, 0}})
        d.addVertex(square, p);
    const Index spline = d.addGraphic(Container::topLevel(), "GRAPHIC");
    for (const Point3 p : {Point3{0, 0, 0}, Point3{1, 2, 0}, Point3{3, 2, 0}, Point3{4, 0, 0}})
        d.addVertex(spline, p);
    d.setCurve(spline, Curve{.kind = CurveKind::Spline,
                             .degree = 2,
                             .splineFlags = 4,
                             .knots = {0, 0, 0, 0.5, 1, 1, 1},
                             .weights = {1, 2, 2, 1}});
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const fs::path path = fs::path(scratch.path().toStdString()) / "styles.dxf";
    file::writeDxfFile(d, path.string());
    const testsupport::ProgramRun run = testsupport::runProgram(
        QStringLiteral(QX_EZDXF_PYTHON),
        {QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/entities.py"),
         QString::fromStdString(path.string())});
    EXPECT_EQ(run.status, 0) << (run.out + run.err).toStdString();
    EXPECT_EQ(run.out.toStdString(),
              "version AC1018\n"
              "layer 0 color=7 true_color=None lineweight=-3 plot=1 linetype=Continuous\n"
              "layer Walls color=7 true_color=1193046 lineweight=35 plot=0 linetype=Dashed\n"
              "layer A_B color=7 true_color=None lineweight=-3 plot=1 linetype=Continuous\n"
              "layer A_B_2 color=3 true_color=None lineweight=-3 plot=1 linetype=Continuous\n"
              "LINE layer=Walls color=256 true_color=10531008 lineweight=50 ltscale=2.5 "
              "invisible=1 linetype=BYLAYER\n"
              "CIRCLE layer=A_B_2 color=5 true_color=None lineweight=-1 ltscale=1 invisible=0 "
              "linetype=BYLAYER center=[(2,3,0)] radius=1.5\n"
              "LWPOLYLINE layer=0 color=256 true_color=None lineweight=-1 ltscale=1 invisible=0 "
              "linetype=BYLAYER closed=1 points=[(0,0,0.1,0.2,0) (4,0,0,0,0.5) (4,2,0,0,0)]\n"
              "LWPOLYLINE layer=0 color=256 true_color=None lineweight=-1 ltscale=1 invisible=0 "
              "linetype=BYLAYER closed=1 points=[(0,0,0,0,0) (1,0,0,0,0) (1,1,0,0,0)]\n"
              "SPLINE layer=0 color=256 true_color=None lineweight=-1 ltscale=1 invisible=0 "
              "linetype=BYLAYER degree=2 knots=[0 0 0 0.5 1 1 1] weights=[1 2 2 1] "
              "control=[(0,0,0) (1,2,0) (3,2,0) (4,0,0)]\n");
    // And we read back what we wrote.
    Drawing back;
    file::readDxfFile(path.string(), back);
    ASSERT_EQ(top(back).size(), 5u);
    EXPECT_EQ(back.style(top(back)[0]), d.style(line));
    EXPECT_EQ(back.layers()[walls], d.layers()[walls]);
    EXPECT_EQ(*back.curve(top(back)[2]), *d.curve(bulged));
    EXPECT_EQ(*back.curve(top(back)[4]), *d.curve(spline));
    EXPECT_EQ(back.vertexCount(top(back)[3]), 4u);
#endif
}

// What we write of real drawings passes ezdxf's audit with nothing to mend: every tenth of
// LibreCAD's samples (names with characters R2004 refuses, blocks, curves, texts).
TEST(DxfAudit, EzdxfAuditsOurRewritesOfLibreCadSamples) {
#ifndef QX_EZDXF_PYTHON
    GTEST_SKIP() << "no Python with ezdxf";
#else
    const fs::path root = "/usr/share/librecad";
    if (!fs::exists(root)) GTEST_SKIP() << "librecad-data is not installed";
    std::vector<fs::path> samples;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".dxf") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QStringList ours;
    for (std::size_t i = 0; i < samples.size(); i += 10) {
        Drawing d;
        file::ReadOptions options;
        options.preparePicking = false;
        file::readDxfFile(samples[i].string(), d, options);
        const fs::path out = fs::path(scratch.path().toStdString()) / (std::to_string(i) + ".dxf");
        file::writeDxfFile(d, out.string());
        ours << QString::fromStdString(out.string());
    }
    EXPECT_GT(ours.size(), 100);
    const testsupport::ProgramRun audit = testsupport::runProgram(
        QStringLiteral(QX_EZDXF_PYTHON),
        QStringList{QStringLiteral(QXD_SOURCE_DIR "/quillex/file/tests/dxf/audit.py")} + ours);
    EXPECT_EQ(audit.status, 0) << (audit.out + audit.err).toStdString();
#endif
}

// --- damaged files -------------------------------------------------------------------------

std::string minimal(std::string_view entities) {
    // The entities must be whole pairs, each line ended, or the end marker would be read as part
    // of them. The four lines put before them make their first line number 5, which the expected
    // line numbers below build on.
    return "0\nSECTION\n2\nENTITIES\n" + std::string(entities) + "0\nENDSEC\n0\nEOF\n";
}

// Files other programs write that bend the format: dxflib's header, whose variables go on after
// its end marker; a header without its end marker; lines that end in a carriage return alone.
TEST(DxfTolerant, ReadsWhatOtherProgramsWrite) {
    const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
    const std::string entities = "0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n0\nEOF\n";
    const std::string headerTail =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        "9\n$TILEMODE\n70\n0\n9\n$DIMASZ\n40\n2.5\n9\n$LTSCALE\n40\n2.5\n9\n$LWDISPLAY\n290\n1\n"
        "0\nENDSEC\n";
    std::string crOnly = headerTail + entities;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"header tail", headerTail + entities},
        {"no end marker", "0\nSECTION\n2\nHEADER\n9\n$TILEMODE\n70\n0\n" + entities},
        {"CR only", crOnly},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Drawing d;
        ASSERT_NO_THROW(file::readDxf(f.text, "other.dxf", d));
        EXPECT_EQ(d.graphicCount(), 1u);
        EXPECT_EQ(d.tileMode(), quillex::engine::SpaceMode::Paper) << "the variables are read";
        // How dashes and lineweights are drawn.
        if (f.text.find("$LTSCALE") != std::string::npos) {
            ASSERT_NE(d.properties().get("LinetypeScale"), nullptr);
            EXPECT_EQ(d.properties().get("LinetypeScale")->value.number(0), 2.5);
            ASSERT_NE(d.properties().get("LineweightDisplay"), nullptr);
            EXPECT_EQ(d.properties().get("LineweightDisplay")->value.number(0), 1);
        }
    }
    // A fault is still found at its line, CR-only or not.
    std::string bad = "0\rSECTION\r2\rENTITIES\r0\rLINE\r10\rx\r";
    try {
        Drawing d;
        file::readDxf(bad, "bad.dxf", d);
        ADD_FAILURE() << "read";
    } catch (const file::FileError& e) {
        EXPECT_EQ(e.line(), 7) << e.what();
    }
}

// Files before R2007 hold their strings in the code page their header names; \U+ and \M+
// escapes stand for characters of any; what we write back reads the same.
TEST(DxfCodePages, StringsAreReadInTheFilesCodePage) {
    const struct {
        const char* page;  // "" for none
        std::string raw;
        std::string utf8;
    } cases[] = {
        {"", "caf\xe9", "caf\u00e9"},
        {"ANSI_1252", "\x80 5", "\u20ac 5"},
        {"ANSI_1251", "\xcf\xf0\xe8\xe2\xe5\xf2", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"ansi_1253", "\xe1", "\u03b1"},
        {"ANSI_932", "\x93\xfa\x96\x7b", "\u65e5\u672c"},
        {"ANSI_936", "\xd6\xd0", "\u4e2d"},
        {"ANSI_949", "\xc7\xd1", "\ud55c"},
        {"ANSI_950", "\xa4\xa4", "\u4e2d"},
        {"ANSI_9999", "\xe9", "\u00e9"},  // a page we do not know: Windows-1252
        {"ANSI_932", "\\M+193FA\\M+1967B and \\U+0416", "\u65e5\u672c and \u0416"},
        {"", "\\M+9FFFF stays", "\\M+9FFFF stays"},
        {"ANSI_932", "\x93", "\ufffd"},  // a lead byte without its second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + std::string(" ") + c.utf8);
        std::string text;
        if (*c.page)
            text = std::string("0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n") + c.page +
                   "\n0\nENDSEC\n";
        text += minimal("0\nTEXT\n8\n" + c.raw + "\n10\n0\n20\n0\n40\n1\n1\n" + c.raw + "\n");
        Drawing d;
        file::readDxf(text, "page.dxf", d);
        ASSERT_EQ(top(d).size(), 1u);
        EXPECT_EQ(d.extra(top(d)[0])->text, c.utf8);
        EXPECT_EQ(d.layers()[d.style(top(d)[0]).layer].name, c.utf8);
        Drawing back;
        file::readDxf(file::writeDxf(d), "again.dxf", back);
        EXPECT_EQ(back.extra(top(back)[0])->text, c.utf8);
    }
}

// Every sample drawing LibreCAD comes with opens (librecad-data).
TEST(DxfTolerant, EveryLibreCadSampleOpens) {
    const fs::path root = "/usr/share/librecad";
    if (!fs::exists(root)) GTEST_SKIP() << "librecad-data is not installed";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".dxf") continue;
        ++files;
        Drawing d;
        file::ReadOptions options;
        options.preparePicking = false;
        EXPECT_NO_THROW(file::readDxfFile(entry.path().string(), d, options)) << entry.path();
    }
    EXPECT_GT(files, 1000);
}

// Entity groups other programs write, with the values DXF allows and some it does not: names
// in another case find their table entry, unknown names are added, bad values fall back.
TEST(DxfStyles, EntityGroupsFindOrAddTheirEntries) {
    using quillex::engine::Color;
    namespace lw = quillex::engine::lineweight;
    const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
    const std::string text =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n62\n1\n"
        "0\nENDTAB\n0\nENDSEC\n" +
        minimal(line + "8\nwalls\n60\n1\n62\n-3\n" +           // walls, invisible, colour 3
                line + "8\nWALLS\n60\n1\n62\n-3\n" +           // the same style again
                line + "8\nNew\n62\n300\n370\n17\n48\n-1\n" +  // bad values
                line + "6\nBYBLOCK\n370\n-2\n48\n0.5\n" + line + "6\nFancy\n");
    Drawing d;
    EXPECT_EQ(file::readDxf(text, "styles.dxf", d).warning, "");
    const auto g = top(d);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(d.layers().size(), 3u) << "0, Walls and New";
    EXPECT_EQ(d.style(g[0]).layer, d.layers().find("Walls"));
    EXPECT_EQ(d.style(g[0]).color, Color::index(3));
    EXPECT_FALSE(d.style(g[0]).visible);
    EXPECT_EQ(d.styleIndex(g[1]), d.styleIndex(g[0]));
    const quillex::engine::Layer& added = d.layers()[d.style(g[2]).layer];
    EXPECT_EQ(added.name, "New");
    EXPECT_EQ(added.color, Color::index(7));
    EXPECT_EQ(d.style(g[2]).color, Color::byLayer());
    EXPECT_EQ(d.style(g[2]).lineweight, lw::kByLayer);
    EXPECT_EQ(d.style(g[2]).linetypeScale, 1);
    EXPECT_EQ(d.style(g[3]).linetype, quillex::engine::kLinetypeByBlock);
    EXPECT_EQ(d.style(g[3]).lineweight, lw::kByBlock);
    EXPECT_EQ(d.style(g[3]).linetypeScale, 0.5);
    EXPECT_EQ(d.linetypes()[d.style(g[4]).linetype].name, "Fancy");
    // And back through our writer, which R12 holds partly as extended data.
    Drawing back;
    file::readDxf(file::writeDxf(d), "again.dxf", back);
    EXPECT_EQ(file::writeDrawing(back), file::writeDrawing(d));
}

// Curves on a tilted plane (object coordinates that do not map back to the last bit) and arcs
// whose angles degrees do not give back: written, read and written again, the text is the same
// and the curve's values are what the first read gave (found by fuzzing).
TEST(DxfRoundTrip, TiltedCurvesComeBackToTheLastBit) {
    const std::string tilted = "210\n0\n220\n0.5734623443633284\n230\n0.8192319205190405\n";
    const std::string text = minimal(
        "0\nCIRCLE\n10\n1\n20\n2\n30\n0\n40\n0.75\n" + tilted +
        "0\nARC\n10\n1.1\n20\n-2\n30\n0.3\n40\n2\n50\n33.3\n51\n271.7\n" + tilted +
        "0\nLWPOLYLINE\n90\n2\n70\n1\n38\n0.7\n10\n0.1\n20\n0.2\n42\n0.5\n10\n3.3\n20\n1.7\n" +
        tilted);
    Drawing d;
    file::readDxf(text, "tilted.dxf", d);
    ASSERT_EQ(top(d).size(), 3u);
    for (const Index g : top(d)) ASSERT_NE(d.curve(g), nullptr);
    const std::string once = file::writeDxf(d);
    Drawing back;
    file::readDxf(once, "once.dxf", back);
    EXPECT_EQ(file::writeDrawing(back), file::writeDrawing(d));
    EXPECT_EQ(file::writeDxf(back), once);
}

// A block inserted at its place in a block with a base point: the insert of the outer block
// moved the inner one's graphics by the inner base only, and written back they moved again
// (found by fuzzing).
TEST(DxfRoundTrip, NestedInsertsKeepEveryBasePoint) {
    const std::string text =
        "0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n2\nOuter\n10\n0\n20\n3\n30\n0\n0\nINSERT\n2\nInner\n10\n0\n20\n0\n"
        "0\nENDBLK\n"
        "0\nBLOCK\n2\nInner\n10\n5\n20\n0\n30\n0\n"
        "0\nLINE\n10\n5\n20\n0\n30\n0\n11\n6\n21\n0\n31\n0\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nOuter\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    Drawing d;
    file::readDxf(text, "nested.dxf", d);
    ASSERT_EQ(top(d).size(), 1u);
    std::vector<Point3> placed;
    d.forEachPlaced(top(d)[0], [&](Index g, const quillex::engine::Placement& p, Index) {
        for (const Point3& v : d.vertices(g)) placed.push_back(p.apply(v));
    });
    EXPECT_EQ(placed, (std::vector<Point3>{{0, -3, 0}, {1, -3, 0}}));
    const std::string once = file::writeDxf(d);
    Drawing back;
    file::readDxf(once, "once.dxf", back);
    EXPECT_EQ(withoutIds(file::writeDrawing(back)), withoutIds(file::writeDrawing(d)));
    EXPECT_EQ(file::writeDxf(back), once);
}

// Numbers are read as the standard library reads them, to the last bit, whichever way through
// the reader they take (plain decimals of every length, signs, exponents, spaces).
TEST(DxfNumbers, ReadExactly) {
    const char* numbers[] = {"0",
                             "-0",
                             "7",
                             "-12.375",
                             "0.1",
                             "0.3",
                             "123.4567",
                             ".5",
                             "5.",
                             "12345678",
                             "123456789",
                             "12345678.9",
                             "1.23456789012345",
                             "99999999.9999999",
                             "123456789012345",
                             "1234567890123456",
                             "0.000000000000001",
                             "-0.0000000000000001",
                             "1e3",
                             "-2.5E-7",
                             " 7.25 ",
                             "+3.5",
                             "1.7976931348623157e308"};
    for (const char* n : numbers) {
        SCOPED_TRACE(n);
        Drawing d;
        // Gives the line no coordinate but the x of its start (group 10), so the reader must also
        // accept a LINE whose other coordinates are missing.
        file::readDxf(minimal("0\nLINE\n10\n" + std::string(n) + "\n"), "n.dxf", d);
        ASSERT_EQ(top(d).size(), 1u);
        const double x = d.vertex(top(d)[0], 0).x;
        // Compares bits because == takes -0 and 0 as equal, and the sign of "-0" would go
        // unchecked.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x),
                  std::bit_cast<std::uint64_t>(std::strtod(n, nullptr)));
    }
    // strtod would take the start of several of these and stop: 12 from "12a", 1.2 from "1.2.3",
    // and 16 from "0x10". The reader must refuse a value unless the whole of it is a plain number.
    for (const char* n : {"-", ".", "-.", "1.2.3", "1..", "12a", "--1", "1-2", "0x10", "1 2"}) {
        SCOPED_TRACE(n);
        Drawing d;
        EXPECT_THROW(file::readDxf(minimal("0\nLINE\n10\n" + std::string(n) + "\n"), "n.dxf", d),
                     file::FileError);
    }
}

TEST(DxfDamaged, FailsWithTheLineAndNeverCrashes) {
    struct Case {
        std::string name, bytes, says;
        int line;
    } cases[] = {
        {"empty", "", "empty", 0},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\x01\x02", 24), "binary DXF", 1},
        {"cut short", minimal("0\nLINE\n8\n0\n10\n1.5\n").substr(0, 40), "cut short", 0},
        {"code without value", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10", "without its value", 7},
        {"code not a number", minimal("0\nLINE\nten\n1\n"), "group code", 7},
        {"code out of range", minimal("0\nLINE\n5000\n1\n"), "out of range", 7},
        {"value not a number", minimal("0\nLINE\n10\n1,5\n"), "expected a number", 7},
        {"coordinate not finite", minimal("0\nLINE\n10\n0\n20\nnan\n"), "no finite coordinate", 9},
        {"vertex infinite", minimal("0\nLWPOLYLINE\n10\n1\n20\n-inf\n"), "no finite", 9},
        {"extrusion not finite", minimal("0\nCIRCLE\n210\nNaN\n40\n1\n"), "no finite", 7},
        {"no section", "0\nLINE\n8\n0\n0\nEOF\n", "0/SECTION", 1},
        // The pairs before a fault of the pairs come first: what they say is the fault, and
        // nothing after the end marker is read (some writers pad a file after it).
        {"no section, then a bad code", "0\nLINE\n8\n0\nten\n1\n", "0/SECTION", 1},
        {"padding after the end marker", minimal("0\nLINE\n10\n1\n") + "\x1a\n\x1a\n", "", 0},
        {"huge count", minimal("0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n"), "", 0},
        {"huge integer", minimal("0\nLINE\n62\n99999999999999\n"), "too large", 7},
        {"block nests itself",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n" +
             minimal("0\nINSERT\n2\nA\n"),
         "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        try {
            file::readDxf(c.bytes, "bad.dxf", d);
            EXPECT_TRUE(c.says.empty()) << "read without complaint";
        } catch (const file::FileError& e) {
            EXPECT_FALSE(c.says.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"bad.dxf\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            if (c.line > 0) {
                EXPECT_EQ(e.line(), c.line) << e.what();
            }
        }
    }
}

// A file large enough to be cut into pairs on a thread of its own reads as a small one does:
// every pair, line ends of either kind, a line longer than a piece, pieces packed with the
// shortest pairs there are (a digit and two line ends), and faults by their lines.
TEST(DxfLarge, ReadsAsASmallFileDoes) {
    constexpr int kLines = 70000, kHandles = 100000;
    std::string entities;
    for (int i = 0; i < kLines; ++i)
        entities += "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n" + std::to_string(i) + ".25\r\n 11\r\n" +
                    std::to_string(i) + "\r\n 21\r\n-1.5\r\n";
    const std::string longText(300000, 'x');
    entities += "  0\nTEXT\n  1\n" + longText + "\n";
    // The group code 5 with an empty value: three bytes for two lines, the most lines that a given
    // number of bytes can hold.
    for (int i = 0; i < kHandles; ++i) entities += "5\n\n";
    const std::string bytes = minimal(entities);
    // Guards the premise of the test, so that smaller constants cannot quietly turn it into one on
    // a small file. The lines take about 57 bytes each, some 4.0 million; the text and the handles
    // add 300,000 each, which passes 4,194,304.
    ASSERT_GT(bytes.size(), std::size_t{4} << 20);
    {
        Drawing d;
        file::readDxf(bytes, "large.dxf", d);
        const auto graphics = top(d);
        ASSERT_EQ(graphics.size(), std::size_t{kLines} + 1);
        for (int i : {0, 1, kLines / 2, kLines - 1}) {
            SCOPED_TRACE(i);
            // Quarters are exact in binary, so i + 0.25 can be compared without a tolerance. The
            // missing y of the start is expected as 0.
            EXPECT_EQ(d.vertex(graphics[i], 0), (Point3{i + 0.25, 0, 0}));
            EXPECT_EQ(d.vertex(graphics[i], 1), (Point3{double(i), -1.5, 0}));
        }
        EXPECT_EQ(d.extra(graphics.back())->text, longText);
    }
    // Lines: four before the entities, ten a line, four the text and two each of its handles.
    const int afterText = 5 + 10 * kLines + 4 + 2 * kHandles;
    struct Case {
        std::string name, bytes, says;
        std::int64_t line;
    } cases[] = {
        {"bad code", minimal(entities + "x\n1\n"), "group code", afterText},
        {"bad number", minimal(entities + "  0\nLINE\n 10\n1,5\n"), "expected a number",
         afterText + 2},
        {"cut short", bytes.substr(0, bytes.size() - 10), "cut short", 0},
    };
    // The cut takes 10 of the 15 bytes that minimal puts at the end, so the file stops in the
    // middle of ENDSEC, after everything else was read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        try {
            file::readDxf(c.bytes, "large.dxf", d);
            ADD_FAILURE() << "read without complaint";
        } catch (const file::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            if (c.line > 0) {
                EXPECT_EQ(e.line(), c.line) << e.what();
            }
        }
    }
}

// Budgets are kept while the blocks are read: a file that goes beyond one is refused at the
// line where it does, before the rest is held, and blocks inserting each other in a circle (or
// themselves) still read. Nesting counts levels of inserts inside a block's own graphics.
TEST(DxfDamaged, BlocksBeyondTheBudgetsAreRefusedWhereTheyGoBeyond) {
    // Block B<i> inserts B<i - 1> ("down") or B<i + 1> ("up"); the last one holds a line.
    // Each block takes ten lines: 64 levels are refused once 65 blocks are read.
    auto chain = [](int levels, bool down, std::vector<int> order = {}) {
        if (order.empty())
            for (int i = 0; i <= levels; ++i) order.push_back(i);
        std::string s = "0\nSECTION\n2\nBLOCKS\n";
        for (int i : order) {
            const int inner = down ? i - 1 : i + 1;
            const bool last = down ? i == 0 : i == levels;
            s += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\n" +
                 (last ? std::string("LINE\n11\n1\n")
                       : "INSERT\n2\nB" + std::to_string(inner) + "\n") +
                 "0\nENDBLK\n";
        }
        return s + "0\nENDSEC\n";
    };
    // Pairs of blocks defined the other way round: no run of blocks in the file's order is long.
    std::vector<int> zigzag;
    for (int i = 0; i < 50000; i += 2) zigzag.insert(zigzag.end(), {i + 1, i});
    const std::string line200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "0\nLINE\n11\n" + std::to_string(i) + "\n";
        return s;
    }();
    std::string bomb = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n11\n1\n0\nENDBLK\n";
    for (int level = 1; level <= 5; ++level) {
        bomb += "0\nBLOCK\n2\nB" + std::to_string(level) + "\n";
        for (int i = 0; i < 100; ++i) bomb += "0\nINSERT\n2\nB" + std::to_string(level - 1) + "\n";
        bomb += "0\nENDBLK\n";
    }
    bomb += "0\nBLOCK\n2\nAfter\n0\nENDBLK\n0\nENDSEC\n";
    std::string polyline = "0\nLWPOLYLINE\n90\n2000\n";
    for (int i = 0; i < 2000; ++i) polyline += "10\n" + std::to_string(i) + "\n20\n0\n";
    file::ReadOptions small;
    small.limits.maxGraphics = 100;
    small.limits.maxVertices = 1000;
    const struct Case {
        const char* name;
        std::string blocks, entities;
        file::ReadOptions options;
        std::string says;           // empty: the file reads
        std::int64_t lastLine = 0;  // refused by this line
    } cases[] = {
        {"63 levels, each block inserting one before it", chain(63, true), "", {}, ""},
        {"63 levels, each block inserting one after it", chain(63, false), "", {}, ""},
        {"64 levels, each block inserting one before it", chain(64, true), "", {}, "nested", 700},
        {"64 levels, each block inserting one after it", chain(64, false), "", {}, "nested", 700},
        {"10^5 levels inserting the one before", chain(100000, true), "", {}, "nested", 700},
        {"10^5 levels inserting the one after", chain(100000, false), "", {}, "nested", 700},
        {"levels defined in pairs the other way round",
         chain(50000, false, zigzag),
         "",
         {},
         "nested",
         700},
        {"blocks inserting each other and themselves",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n0\nINSERT\n2\nA\n0\nENDBLK\n"
         "0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n",
         "0\nINSERT\n2\nA\n0\nINSERT\n2\nB\n",
         {},
         ""},
        {"inserts multiplying beyond the file",
         bomb,
         "0\nINSERT\n2\nB5\n",
         {},
         "inserts make",
         static_cast<std::int64_t>(bomb.size() / 4)},
        {"a block of more graphics than allowed",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nMany\n" + line200 + "0\nENDBLK\n0\nENDSEC\n", "",
         small, "more than 100 graphics", 8 + 4 * 101 + 1},
        {"a polyline of more vertices than allowed", "", polyline, small, "more than 1000 vertices",
         9 + 4 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.blocks + minimal(c.entities);
        Drawing d;
        if (c.says.empty()) {
            EXPECT_NO_THROW(file::readDxf(bytes, "blocks.dxf", d, c.options));
            continue;
        }
        try {
            file::readDxf(bytes, "blocks.dxf", d, c.options);
            ADD_FAILURE() << "read without complaint";
        } catch (const file::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("blocks.dxf\": line "), std::string::npos)
                << e.what();
            if (c.lastLine > 0) {
                EXPECT_LE(e.line(), c.lastLine) << e.what();
            }
        }
    }
}

}  // namespace
