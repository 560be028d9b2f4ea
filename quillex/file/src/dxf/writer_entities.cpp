// One function per entity kind: what a graphic becomes in DXF.

#include <cmath>
#include <numbers>

#include "curves.h"
#include "quillex/engine/curve.h"
#include "quillex/engine/reference.h"
#include "text.h"
#include "writer.h"
#include "xdata.h"

namespace quillex::file::dxf {

using engine::Container;
using engine::Value;

namespace {
// Turns one graphic of the drawing into DXF groups appended to a caller's string. entity() picks
// the function for the graphic's kind; that function gathers the shared properties in a Common,
// adds to its items what the entity's own groups can't hold exactly, opens the entity with
// start(), writes its groups and closes with extended(). Items must be complete before extended()
// runs, since extended data comes last in an entity. Angles are written in degrees, and
// multiplying by kDegree tests whether they read back as the same radians. owner_ is shared state:
// it is switched while attributes or vertices are written and then put back.
constexpr double kDegree = std::numbers::pi / 180;
}  // namespace

// The first test that holds decides, so the order matters: a block reference is taken before the
// group test, and the text types before curves and plain shapes. A graphic that is not live adds
// nothing to `out`.
void Writer::entity(std::string& out, Index g) {
    const engine::GraphicRecord& r = d_.record(g);
    if (!live(r)) return;
    if (isReference(g)) {
        referenceEntity(out, g);
    } else if (isGroup(g)) {
        // With an inserted block the number is never read by insertEntity(), so 0 stands in and no
        // anonymous block is asked for.
        insertEntity(out, g, insertedBlock(g) ? 0 : anonymousBlock(g));
    } else if (d_.typeName(g) == "ATTDEF") {
        textEntity(out, g, "ATTDEF");
    } else if (d_.typeName(g) == "TEXT") {
        textEntity(out, g);
    } else if (r.curved()) {
        curveEntity(out, g);
    } else if (isCorners(g)) {
        cornersEntity(out, g);
    } else {
        shapeEntity(out, g);
    }
}

void Writer::textEntity(std::string& out, Index g, std::string_view kind) {
    const bool attribute = kind != "TEXT";
    // The attribute keys are passed as native because attributeFields() gives them groups of their
    // own.
    Common c =
        attribute ? common(g, {prop::kTag, prop::kPrompt, prop::kAttributeFlags}) : common(g, {});
    const engine::GraphicExtra* x = d_.extra(g);
    const double rotation = x ? x->rotation : 0;
    const double turn = degrees(rotation);
    // The comparison is exact on purpose: if the degrees in group 50 would not give back the same
    // radians, the radians go along as extended data.
    if (turn * kDegree != rotation) {
        text(c.items, 1000, xdata::kRotation);
        real(c.items, 1040, rotation);
    }
    vertexFlags(c.items, g);
    const std::string plain = x ? x->text : std::string();
    const engine::TextFormat& f = d_.textFormat(g);
    const double height = x ? x->textHeight : 0;
    // A line end has no place in a TEXT: a text of several lines is a paragraph text, or in
    // R12, which has none, a TEXT per line.
    if (!attribute && (f.paragraphs || plain.find('\n') != std::string::npos)) {
        if (r12_) return textLines(out, g, c, plain);
        start(out, "MTEXT", c, "AcDbMText");
        // A plain text's first line stands on its point: as a paragraph text, its box hangs
        // from the top of that line.
        const engine::Point3 up{-std::sin(rotation) * height, std::cos(rotation) * height, 0};
        // The box is attached at its top left (attachment 1), so a plain text's point moves up by
        // one height along the text's own up direction. With height 2.5 and no rotation, (10, 20)
        // is written as (10, 22.5); turned by 90 degrees it moves 2.5 to the left instead. A real
        // paragraph text already has its own attachment and point.
        point(out, 10, f.paragraphs ? d_.vertex(g, 0) : d_.vertex(g, 0) + up);
        real(out, 40, height);
        if (f.referenceWidth != 0) real(out, 41, f.referenceWidth);
        integer(out, 71, f.paragraphs ? f.attachment : 1);
        integer(out, 72, 1);  // left to right
        // The formatted content is used only while its plain reading still equals the text.
        // Otherwise the text has the last word and the content is rebuilt from it, without the old
        // formatting.
        const std::string content = encodeString(
            f.paragraphs && mtextPlain(f.content) == plain ? f.content : mtextOfPlain(plain),
            Codes::Signs);
        // Pieces of at most 250 characters, the last one in group 1.
        constexpr std::size_t kPiece = 250;
        std::size_t at = 0;
        // Content of 600 bytes gives two pieces of 250 in group 3 and the last 100 in group 1.
        // Since the test is strict, exactly 250 bytes go whole into group 1, and empty content
        // still writes an empty group 1.
        for (; content.size() - at > kPiece; at += kPiece)
            pair(out, 3, std::string_view(content).substr(at, kPiece));
        pair(out, 1, std::string_view(content).substr(at));
        if (const Index style = d_.textStyle(g); style != 0)
            text(out, 7, styleNames_(d_.textStyles()[style].name));
        if (rotation != 0) real(out, 50, turn);
        // Spacing style and factor are left out at 1, the value a reader assumes when the group is
        // absent.
        if (f.lineSpacingStyle != 1) integer(out, 73, f.lineSpacingStyle);
        if (f.lineSpacing != 1) real(out, 44, f.lineSpacing);
        extended(out, c.items);
        return;
    }
    // TEXT, ATTRIB and ATTDEF share these groups and part ways after the alignment point. An
    // attribute gets here even when its text has line ends.
    start(out, attribute ? kind : std::string_view("TEXT"), c, "AcDbText");
    point(out, 10, d_.vertex(g, 0));
    real(out, 40, height);
    text(out, 1, plain, true);
    if (rotation != 0) real(out, 50, turn);
    if (f.widthFactor != 1) real(out, 41, f.widthFactor);
    if (f.oblique != 0) real(out, 51, f.oblique);
    if (const Index style = d_.textStyle(g); style != 0)
        text(out, 7, styleNames_(d_.textStyles()[style].name));
    if (f.align != engine::TextAlign::Left) integer(out, 72, static_cast<int>(f.align));
    // Justified, the text hangs on its second point; aligned or fitted, it runs to it.
    if (f.align == engine::TextAlign::Aligned || f.align == engine::TextAlign::Fit)
        point(out, 11, f.alignPoint);
    else if (f.align != engine::TextAlign::Left || f.baseline != engine::TextBaseline::Baseline)
        point(out, 11, d_.vertex(g, 0));
    // TEXT carries the AcDbText marker twice, with the vertical alignment after the second.
    // Attributes give it in group 74 instead, because their group 73 means a field length.
    if (!attribute) {
        subclass(out, "AcDbText");
        if (f.baseline != engine::TextBaseline::Baseline)
            integer(out, 73, static_cast<int>(f.baseline));
    } else {
        attributeFields(out, g, kind);
        if (f.baseline != engine::TextBaseline::Baseline)
            integer(out, 74, static_cast<int>(f.baseline));
    }
    extended(out, c.items);
}

// An attribute's tag and flags, and a definition's prompt, after the text's groups.
void Writer::attributeFields(std::string& out, Index g, std::string_view kind) {
    const engine::GraphicExtra* x = d_.extra(g);
    // A missing property, or one that isn't a string, gives an empty string, so the tag and prompt
    // groups are written in any case.
    auto named = [&](std::string_view key) -> std::string {
        const engine::Property* p = x ? x->properties.get(key) : nullptr;
        return p && p->value.type() == Value::Type::String ? p->value.asString() : "";
    };
    const bool definition = kind == "ATTDEF";
    subclass(out, definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
    if (definition) text(out, 3, named(prop::kPrompt));
    text(out, 2, named(prop::kTag));
    const engine::Property* f = x ? x->properties.get(prop::kAttributeFlags) : nullptr;
    // Bit 1 is DXF's invisible flag, and it is added from the style whatever the property holds:
    // stored flags of 8 on a hidden attribute are written as 9.
    const int flags =
        (f ? static_cast<int>(f->value.number(0)) : 0) | (d_.style(g).visible ? 0 : 1);
    integer(out, 70, flags);
}

// A text of several lines as R12 can hold it: one TEXT per line, each 5/3 of the height
// below the one before.
void Writer::textLines(std::string& out, Index g, const Common& c, std::string_view plain) {
    // The same Common serves all the lines, so each TEXT repeats the full extended data of the
    // original.
    const engine::GraphicExtra* x = d_.extra(g);
    const double rotation = x ? x->rotation : 0, height = x ? x->textHeight : 0;
    // This is the step from one line to the next, turned with the text. At height 3 without
    // rotation it is (0, -5, 0), so a third line stands 10 below the first.
    const engine::Point3 down{std::sin(rotation) * height * 5 / 3,
                              -std::cos(rotation) * height * 5 / 3, 0};
    engine::Point3 at = d_.vertex(g, 0);
    std::size_t begin = 0;
    for (;;) {
        // With no further line end, find() gives npos and min() turns it into the text's size,
        // which ends the loop after this line. A text ending in a line end therefore gets a last,
        // empty TEXT, and an empty text gets one TEXT.
        const std::size_t end = std::min(plain.find('\n', begin), plain.size());
        start(out, "TEXT", c, "AcDbText");
        point(out, 10, at);
        real(out, 40, height);
        text(out, 1, plain.substr(begin, end - begin), true);
        if (rotation != 0) real(out, 50, degrees(rotation));
        if (const Index style = d_.textStyle(g); style != 0)
            text(out, 7, styleNames_(d_.textStyles()[style].name));
        subclass(out, "AcDbText");
        extended(out, c.items);
        if (end == plain.size()) return;
        begin = end + 1;
        at = at + down;
    }
}

// A reference to one of the drawing's blocks (one it lacks writes nothing).
bool Writer::isReference(Index g) const {
    const engine::BlockReference* r = d_.reference(g);
    // referenceEntity() relies on this test: it dereferences the reference, indexes the block
    // table and takes vertex 0 as the insertion point without checking again.
    return r != nullptr && r->block < d_.blocks().size() && d_.vertexCount(g) == 1;
}

// An INSERT, its attributes (its children with a tag) following it as ATTRIBs.
void Writer::referenceEntity(std::string& out, Index g) {
    const engine::BlockReference& r = *d_.reference(g);
    Common c = common(g, {});
    vertexFlags(c.items, g);
    if (degrees(r.rotation) * kDegree != r.rotation) {
        text(c.items, 1000, xdata::kRotation);
        real(c.items, 1040, r.rotation);
    }
    std::vector<Index> attributes;
    // Attributes are collected before the INSERT is started because group 66 must announce them.
    // Children that aren't live, aren't TEXT or have no tag are passed over here.
    for (const Index a : d_.children(Container::graphic(g))) {
        const engine::GraphicExtra* x = d_.extra(a);
        if (live(d_.record(a)) && d_.typeName(a) == "TEXT" && x &&
            x->properties.get(prop::kTag) != nullptr)
            attributes.push_back(a);
    }
    engine::Point3 x, y;
    engine::planeAxes(r.normal, x, y);
    const engine::Point3 z = engine::unit(r.normal), at = d_.vertex(g, 0);
    const bool upright = r.normal == engine::Point3{0, 0, 1};
    const Handle insert = start(out, "INSERT", c, "AcDbBlockReference");
    if (!attributes.empty()) integer(out, 66, 1);
    text(out, 2, blockNames_(d_.blocks()[r.block].name));
    // An INSERT's point is in object coordinates, so for a tilted normal it is projected on the
    // plane's axes. For the normal (0, 0, 1) both systems agree and the point is written
    // untouched.
    point(out, 10, upright ? at : engine::Point3{dot(at, x), dot(at, y), dot(at, z)});
    const double scales[3] = {r.scale.x, r.scale.y, r.scale.z};
    // The groups 41, 42 and 43 follow the axes x, y and z; a factor of 1 is the default and is
    // left out.
    for (int i = 0; i < 3; ++i)
        if (scales[i] != 1) real(out, 41 + i, scales[i]);
    if (r.rotation != 0) real(out, 50, degrees(r.rotation));
    if (r.columns > 1) integer(out, 70, r.columns);
    if (r.rows > 1) integer(out, 71, r.rows);
    if (r.columnSpacing != 0) real(out, 44, r.columnSpacing);
    if (r.rowSpacing != 0) real(out, 45, r.rowSpacing);
    if (!upright) point(out, 210, r.normal);
    extended(out, c.items);
    if (attributes.empty()) return;
    const Handle outer = owner_;
    // Attributes and their SEQEND belong to the INSERT, not to the block record. The former owner
    // must come back afterwards, or the entities that follow would be owned by this INSERT. In R12
    // start() returns 0.
    owner_ = insert;
    for (const Index a : attributes) textEntity(out, a, "ATTRIB");
    start(out, "SEQEND", Common{.layer = c.layer}, {});
    owner_ = outer;
}

// CIRCLE, ARC, ELLIPSE, SPLINE or a bulged polyline, of a curve with the vertices it needs.
void Writer::curveEntity(std::string& out, Index g) {
    using engine::CurveKind;
    // The Common goes on by reference so that the function for the kind can add its own items
    // before it calls start().
    Common c = common(g, {});
    vertexFlags(c.items, g);
    switch (d_.curve(g)->kind) {
        case CurveKind::Circle:
        case CurveKind::Arc:
            return circleEntity(out, g, c);
        case CurveKind::Ellipse:
            return ellipseEntity(out, g, c);
        case CurveKind::Spline:
            return splineEntity(out, g, c);
        case CurveKind::Polyline:
            return curvePolylineEntity(out, g, c);
        case CurveKind::Fill:
            return fillEntity(out, g, c);
    }
}

namespace {

// Object coordinates of a plane's normal (the arbitrary axis rule).
struct ObjectCoordinates {
    // A point's object coordinates are its dot products with the plane's two axes and its unit
    // normal. For the normal (0, 0, -1) the axes are (-1, 0, 0) and (0, 1, 0), so (5, 2, 1)
    // becomes (-5, 2, -1). toWorld goes the other way, and callers use it to test whether a point
    // survives the round trip.
    explicit ObjectCoordinates(engine::Point3 normal)
        : toWorld(Xform::ocs(normal)), axis(engine::unit(normal)) {
        engine::planeAxes(normal, x, y);
    }
    engine::Point3 operator()(engine::Point3 p) const {
        return {engine::dot(p, x), engine::dot(p, y), engine::dot(p, axis)};
    }
    Xform toWorld;
    engine::Point3 x, y, axis;
};

}  // namespace

void Writer::circleEntity(std::string& out, Index g, Common& c) {
    const engine::Curve& k = *d_.curve(g);
    const bool arc = k.kind == engine::CurveKind::Arc;
    const engine::Point3 world = d_.vertex(g, 0);
    // The normal as the curve has it, so that a reader gets it back to the last bit.
    const ObjectCoordinates ocs(k.normal);
    const engine::Point3 centre = ocs(world);
    // Where object coordinates do not give the centre back exactly (a tilted plane), the
    // extended data keeps it.
    if (!(ocs.toWorld.apply(centre) == world)) {
        text(c.items, 1000, xdata::kVertices);
        // The count comes before the points, in the same layout curvePolylineEntity() and
        // insertEntity() use; a circle has one, its centre.
        integer(c.items, 1071, 1);
        point(c.items, 1010, world);
    }
    // Both angles are kept even when only one of them fails to read back, so the item holds a
    // start and an end together.
    if (arc && (degrees(k.start) * kDegree != k.start || degrees(k.end) * kDegree != k.end)) {
        text(c.items, 1000, xdata::kAngles);
        real(c.items, 1040, k.start);
        real(c.items, 1040, k.end);
    }
    start(out, arc ? "ARC" : "CIRCLE", c, "AcDbCircle");
    point(out, 10, centre);
    real(out, 40, k.radius);
    if (!(k.normal == engine::Point3{0, 0, 1})) point(out, 210, k.normal);
    if (arc) {
        // An ARC is a circle with a further subclass: centre, radius and normal stand under
        // AcDbCircle, the two angles under AcDbArc.
        subclass(out, "AcDbArc");
        real(out, 50, degrees(k.start));
        real(out, 51, degrees(k.end));
    }
    extended(out, c.items);
}

// Unlike a circle, an ELLIPSE has its centre and major axis in world coordinates, so nothing is
// converted or kept aside. The axis is relative to the centre, and groups 41 and 42 are parameters
// in radians, not degrees.
void Writer::ellipseEntity(std::string& out, Index g, Common& c) {
    const engine::Curve& k = *d_.curve(g);
    start(out, "ELLIPSE", c, "AcDbEllipse");
    point(out, 10, d_.vertex(g, 0));
    point(out, 11, k.major);
    point(out, 210, k.normal);
    real(out, 40, k.ratio);
    real(out, 41, k.start);
    real(out, 42, k.end);
    extended(out, c.items);
}

void Writer::splineEntity(std::string& out, Index g, Common& c) {
    const engine::Curve& k = *d_.curve(g);
    const auto v = d_.vertices(g);
    start(out, "SPLINE", c, "AcDbSpline");
    // Without knots the vertices are the points the curve passes through: they go into group 11,
    // the knot and control point counts are 0 and the degree is given as 3. With knots they are
    // control points in group 10, and k.fit supplies the fit points.
    const bool fitOnly = k.knots.empty();
    if (!(k.normal == engine::Point3{0, 0, 1})) point(out, 210, k.normal);
    // Bit 1 means closed and is taken from k.closed alone: stored flags of 9 on an open curve are
    // written as 8.
    integer(out, 70, (k.splineFlags & ~1) | (k.closed ? 1 : 0));
    integer(out, 71, fitOnly ? 3 : k.degree);
    integer(out, 72, static_cast<std::int64_t>(k.knots.size()));
    integer(out, 73, fitOnly ? 0 : static_cast<std::int64_t>(v.size()));
    integer(out, 74, static_cast<std::int64_t>(fitOnly ? v.size() : k.fit.size()));
    // A zero vector stands for a tangent that isn't given, and its group is left out.
    if (!(k.startTangent == engine::Point3{})) point(out, 12, k.startTangent);
    if (!(k.endTangent == engine::Point3{})) point(out, 13, k.endTangent);
    for (const double knot : k.knots) real(out, 40, knot);
    if (!fitOnly)
        for (const double w : k.weights) real(out, 41, w);
    if (!fitOnly)
        for (const engine::Point3& p : v) point(out, 10, p);
    for (const engine::Point3& p : fitOnly ? v : std::span(k.fit)) point(out, 11, p);
    extended(out, c.items);
}

void Writer::curvePolylineEntity(std::string& out, Index g, Common& c) {
    const engine::Curve& k = *d_.curve(g);
    const auto v = d_.vertices(g);
    const ObjectCoordinates ocs(k.normal);
    // The first vertex sets the elevation for the whole polyline, so the curve must have at least
    // one vertex.
    const double elevation = ocs(v[0]).z;
    std::vector<engine::Point3> object;
    object.reserve(v.size());
    bool exact = true;
    for (const engine::Point3& p : v) {
        const engine::Point3 o = ocs(p);
        object.push_back({o.x, o.y, elevation});
        // The test runs on the flattened point, so it also catches a vertex off the plane. With an
        // upright normal, a first z of 2 and a later z of 2.5, that vertex would read back at 2,
        // and all the vertices are then kept as extended data.
        exact = exact && ocs.toWorld.apply(object.back()) == p;
    }
    // Where object coordinates do not give the vertices back exactly (a tilted plane), the
    // extended data keeps them.
    if (!exact) {
        text(c.items, 1000, xdata::kVertices);
        integer(c.items, 1071, static_cast<std::int64_t>(v.size()));
        for (const engine::Point3& p : v) point(c.items, 1010, p);
    }
    // The shape holds spans, not copies: `object` and the curve's lists must outlive this call.
    polylineEntity(out, c,
                   {.vertices = object,
                    .normal = k.normal,
                    .elevation = elevation,
                    .closed = k.closed,
                    .entity = (k.splineFlags & engine::kPolylineEntity) != 0,
                    .bulges = k.bulges,
                    .widths = k.widths});
}

void Writer::polylineEntity(std::string& out, Common& c, const PolylineShape& shape) {
    const auto& v = shape.vertices;
    const bool upright = shape.normal == engine::Point3{0, 0, 1};
    // Widths come in pairs, start and end, so vertex i uses entries 2i and 2i + 1. Vertex 1 has
    // widths only if the list holds at least 4 numbers; a shorter list just leaves later vertices
    // without any.
    auto widthAt = [&](std::size_t i) { return 2 * i + 1 < shape.widths.size(); };
    if (!r12_ && shape.flat && !shape.entity) {
        start(out, "LWPOLYLINE", c, "AcDbPolyline");
        integer(out, 90, static_cast<std::int64_t>(v.size()));
        integer(out, 70, shape.closed ? 1 : 0);
        // One width for every vertex is written once.
        bool constant = !shape.widths.empty();
        // The test covers start and end widths alike: 2, 2, 2, 2 becomes a single group 43, while
        // 2, 2, 2, 0 is written per vertex.
        for (const double w : shape.widths) constant = constant && w == shape.widths[0];
        if (constant) real(out, 43, shape.widths[0]);
        if (shape.elevation != 0) real(out, 38, shape.elevation);
        for (std::size_t i = 0; i < v.size(); ++i) {
            real(out, 10, v[i].x);
            real(out, 20, v[i].y);
            if (!constant && widthAt(i)) {
                // If either width is nonzero both are written; a pair of zeros is left out, as
                // zero is the default.
                if (shape.widths[2 * i] != 0 || shape.widths[2 * i + 1] != 0) {
                    real(out, 40, shape.widths[2 * i]);
                    real(out, 41, shape.widths[2 * i + 1]);
                }
            }
            if (i < shape.bulges.size() && shape.bulges[i] != 0) real(out, 42, shape.bulges[i]);
        }
        if (!upright) point(out, 210, shape.normal);
        extended(out, c.items);
        return;
    }
    const Handle polyline = start(out, "POLYLINE", c, {});
    // The marker depends on whether the polyline is flat, so start() gets none and it is written
    // here.
    subclass(out, shape.flat ? "AcDb2dPolyline" : "AcDb3dPolyline");
    integer(out, 66, 1);
    // This point is no vertex: its x and y are always 0 and its z carries the elevation.
    point(out, 10, {0, 0, shape.elevation});
    // Bit 1 is closed and bit 8 marks a 3D polyline, so a closed one that isn't flat gets 9.
    integer(out, 70, (shape.closed ? 1 : 0) | (shape.flat ? 0 : 8));
    if (!upright) point(out, 210, shape.normal);
    extended(out, c.items);
    // Vertices and SEQEND take just the layer; the other properties and the extended data stay on
    // the POLYLINE.
    const Common vertex{.layer = c.layer};
    const Handle outer = owner_;
    // Vertices are owned by their polyline. The outer owner is restored after SEQEND so that later
    // entities don't end up under it.
    owner_ = polyline;
    for (std::size_t i = 0; i < v.size(); ++i) {
        start(out, "VERTEX", vertex, "AcDbVertex");
        subclass(out, shape.flat ? "AcDb2dVertex" : "AcDb3dPolylineVertex");
        point(out, 10, v[i]);
        if (widthAt(i)) {
            if (shape.widths[2 * i] != 0) real(out, 40, shape.widths[2 * i]);
            if (shape.widths[2 * i + 1] != 0) real(out, 41, shape.widths[2 * i + 1]);
        }
        if (i < shape.bulges.size() && shape.bulges[i] != 0) real(out, 42, shape.bulges[i]);
        // Flag 32 marks a vertex of a 3D polyline and has to agree with the 8 set on the POLYLINE.
        if (!shape.flat) integer(out, 70, 32);
    }
    start(out, "SEQEND", vertex, {});
    owner_ = outer;
}

// A SOLID's or TRACE's corners go round in the order 1, 2, 4, 3; a 3DFACE's in order, with its
// hidden edges.
void Writer::cornersEntity(std::string& out, Index g) {
    const std::string_view type = d_.typeName(g);
    const bool solid = type != "3DFACE";
    Common c = common(g, {});
    vertexFlags(c.items, g);
    const auto v = d_.vertices(g);
    start(out, type, c, solid ? "AcDbTrace" : "AcDbFace");
    point(out, 10, v[0]);
    point(out, 11, v[1]);
    // Corners A, B, C, D going round are written A, B, D, C for a SOLID or TRACE; in plain order
    // the outline would cross itself.
    point(out, 12, solid ? v[3] : v[2]);
    point(out, 13, solid ? v[2] : v[3]);
    if (!solid) {
        int hidden = 0;
        // The edge that ends at vertex i is hidden when the pen isn't down there, and it sets bit
        // i - 1. A pen up at vertex 2 alone gives 2, the second edge; vertex 4 stands for the edge
        // back to the first corner.
        for (int i = 1; i <= 4; ++i)
            if (!(d_.vertexFlags(g, static_cast<std::uint32_t>(i)) & engine::vertexflag::kPenDown))
                hidden |= 1 << (i - 1);
        if (hidden != 0) integer(out, 70, hidden);
    }
    extended(out, c.items);
}

// POINT, LINE, or a polyline of straight segments. A flat one that ends where it began is
// written closed without its last vertex, which reading adds back.
void Writer::shapeEntity(std::string& out, Index g) {
    Common c = common(g, {});
    vertexFlags(c.items, g);
    const auto v = d_.vertices(g);
    if (v.size() == 1) {
        start(out, "POINT", c, "AcDbPoint");
        point(out, 10, v[0]);
        extended(out, c.items);
        return;
    }
    if (v.size() == 2) {
        start(out, "LINE", c, "AcDbLine");
        point(out, 10, v[0]);
        point(out, 11, v[1]);
        extended(out, c.items);
        return;
    }
    const double z = v[0].z;
    bool flat = true;
    for (const engine::Point3& p : v) flat = flat && p.z == z;
    // Four vertices are the least that close: A, B, C, A becomes a closed triangle of three, while
    // A, B, A stays an open line there and back. R12 keeps the repeated vertex and writes the
    // polyline open.
    const bool closed = !r12_ && flat && v.size() >= 4 && v.front() == v.back();
    // When the z values differ, the elevation is 0 and each VERTEX carries its own z. The closing
    // vertex is dropped by shortening the span, without a copy.
    polylineEntity(out, c,
                   {.vertices = closed ? v.first(v.size() - 1) : v,
                    .elevation = flat ? z : 0,
                    .closed = closed,
                    .flat = flat});
}

// An insert of one of the drawing's blocks keeps that block; any other group has a block
// of its own, `anonymous` (written before).
void Writer::insertEntity(std::string& out, Index g, int anonymous) {
    const engine::GraphicExtra* x = d_.extra(g);
    const std::string* inserted = insertedBlock(g);
    const bool isInsert = inserted != nullptr;
    // The block name and placement keys are passed as native because the INSERT's own groups carry
    // them below.
    Common c = isInsert ? common(g, {prop::kBlock, prop::kInsertX, prop::kInsertY, prop::kInsertZ,
                                     prop::kInsertScaleX, prop::kInsertScaleY, prop::kInsertScaleZ,
                                     prop::kInsertRotation})
                        : common(g, {});
    const std::uint32_t n = d_.vertexCount(g);
    if (n > 0) {
        // An INSERT has room for a single point, which comes from the properties, so the group's
        // own vertices and their flags travel as extended data.
        text(c.items, 1000, xdata::kVertices);
        integer(c.items, 1071, n);
        for (std::uint32_t i = 0; i < n; ++i) point(c.items, 1010, d_.vertex(g, i));
        vertexFlags(c.items, g);
    }
    const std::string block = isInsert ? *inserted : "*U" + std::to_string(anonymous);
    // A group with a block of its own gets the defaults, origin (0, 0, 0), scale 1 and no
    // rotation, so the block's contents appear at the coordinates they were written with. For an
    // insert, a missing property falls back to the same defaults.
    auto number = [&](std::string_view key, double plain) {
        if (!isInsert) return plain;
        const engine::Property* p = x->properties.get(key);
        return p ? p->value.number(plain) : plain;
    };
    start(out, "INSERT", c, "AcDbBlockReference");
    text(out, 2, blockNames_(block));
    point(out, 10,
          {number(prop::kInsertX, 0), number(prop::kInsertY, 0), number(prop::kInsertZ, 0)});
    for (const auto& [key, code] :
         {std::pair{prop::kInsertScaleX, 41}, std::pair{prop::kInsertScaleY, 42},
          std::pair{prop::kInsertScaleZ, 43}})
        if (const double v = number(key, 1); v != 1) real(out, code, v);
    // The property goes into group 50 unchanged, so it is taken as degrees, whereas a block
    // reference's rotation is in radians and is converted first.
    if (const double v = number(prop::kInsertRotation, 0); v != 0) real(out, 50, v);
    extended(out, c.items);
}

}  // namespace quillex::file::dxf
