// Writing a drawing as R12 DXF: the oldest version every DXF reader takes, and one that needs
// no handles or object tables. Groups become inserts of blocks (their own block when they are
// not an insert of one of the drawing's blocks); what DXF has no field for travels as extended
// data.

#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <span>

#include "curves.h"
#include "quillex/engine/curve.h"
#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "safewrite/atomicfile.h"
#include "text.h"
#include "xdata.h"

namespace quillex::file {

namespace dxf {
namespace {

using engine::Container;
using engine::Index;
using engine::Value;

constexpr double kDegree = std::numbers::pi / 180;

class Writer {
  public:
    Writer(const engine::Drawing& drawing, const TextSink& sink) : d_(drawing), sink_(sink) {}

    // Streams the file: the text held at any time is one block's body and a buffer, never the
    // whole file. The layers are gathered first, since their table comes before the entities,
    // and the anonymous blocks of top-level groups are written before the entities insert them.
    void run() {
        gatherLayers();
        header(out_);
        tables(out_);
        section(out_, "BLOCKS");
        const auto blocks = d_.blocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::string body;
            for (Index g : d_.children(Container::block(static_cast<Index>(b)))) entity(body, g);
            block(blocks[b].name, 0, body);
        }
        const auto top = d_.children(Container::topLevel());
        std::vector<int> topBlocks;  // the anonymous block of each top-level group, in order
        for (Index g : top)
            if (isGroup(g) && !insertedBlock(g)) topBlocks.push_back(anonymousBlock(g));
        pair(out_, 0, "ENDSEC");
        section(out_, "ENTITIES");
        std::size_t next = 0;
        for (Index g : top) {
            if (isGroup(g)) {
                group(out_, g, insertedBlock(g) ? 0 : topBlocks[next++]);
            } else {
                entity(out_, g);
            }
            flush(false);
        }
        pair(out_, 0, "ENDSEC");
        pair(out_, 0, "EOF");
        flush(true);
    }

  private:
    // --- pairs ------------------------------------------------------------------------------
    static void code(std::string& out, int c) {
        char buf[8];
        const auto r = std::to_chars(buf, buf + sizeof buf, c);
        for (auto n = r.ptr - buf; n < 3; ++n) out += ' ';
        out.append(buf, r.ptr);
        out += '\n';
    }
    static void pair(std::string& out, int c, std::string_view value) {
        code(out, c);
        out += value;
        out += '\n';
    }
    static void text(std::string& out, int c, std::string_view utf8, bool textCodes = false) {
        pair(out, c, encodeString(utf8, textCodes));
    }
    static void integer(std::string& out, int c, std::int64_t v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        pair(out, c, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    // Geometry must be finite for other programs to read it; extended data keeps any double.
    static void real(std::string& out, int c, double v) {
        if (!std::isfinite(v) && c < 1000)
            throw FileError(
                "the drawing holds a coordinate or size that is not a finite number, "
                "which DXF cannot hold");
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        pair(out, c, s);
    }
    static void point(std::string& out, int c, engine::Point3 p) {
        real(out, c, p.x);
        real(out, c + 10, p.y);
        real(out, c + 20, p.z);
    }
    static void section(std::string& out, std::string_view name) {
        pair(out, 0, "SECTION");
        pair(out, 2, name);
    }

    // --- file parts -------------------------------------------------------------------------
    void header(std::string& out) const {
        section(out, "HEADER");
        pair(out, 9, "$ACADVER");
        pair(out, 1, "AC1009");
        pair(out, 9, "$DWGCODEPAGE");
        pair(out, 3, "ANSI_1252");
        pair(out, 9, "$INSBASE");
        point(out, 10, {});
        const engine::Box3 box = d_.extents();
        pair(out, 9, "$EXTMIN");
        point(out, 10, box.empty() ? engine::Point3{} : box.min);
        pair(out, 9, "$EXTMAX");
        point(out, 10, box.empty() ? engine::Point3{} : box.max);
        pair(out, 9, "$TILEMODE");
        integer(out, 70, d_.tileMode() == engine::SpaceMode::Paper ? 0 : 1);
        pair(out, 0, "ENDSEC");
    }

    // The name an entity or layer gives a linetype; R12 spells Continuous in capitals.
    std::string_view linetypeName(Index linetype) const {
        if (linetype == engine::kLinetypeContinuous) return "CONTINUOUS";
        return d_.linetypes()[linetype].name;
    }

    void tables(std::string& out) const {
        section(out, "TABLES");
        const auto linetypes = d_.linetypes().items();
        // ByBlock and ByLayer are no entries of an R12 table.
        table(out, "LTYPE", static_cast<int>(linetypes.size() - engine::kLinetypeContinuous));
        for (auto t = static_cast<Index>(engine::kLinetypeContinuous); t < linetypes.size(); ++t) {
            const engine::Linetype& linetype = linetypes[t];
            pair(out, 0, "LTYPE");
            text(out, 2, linetypeName(t));
            integer(out, 70, 0);
            text(out, 3, linetype.description);
            integer(out, 72, 65);
            integer(out, 73, static_cast<std::int64_t>(linetype.pattern.size()));
            double length = 0;
            for (const double dash : linetype.pattern) length += std::abs(dash);
            real(out, 40, length);
            for (const double dash : linetype.pattern) real(out, 49, dash);
        }
        pair(out, 0, "ENDTAB");

        table(out, "LAYER", static_cast<int>(d_.layers().size() + propertyLayers_.size()));
        for (const engine::Layer& layer : d_.layers().items()) {
            pair(out, 0, "LAYER");
            text(out, 2, layer.name);
            integer(out, 70, (layer.frozen ? 1 : 0) | (layer.locked ? 4 : 0));
            // R12 has only colour numbers: a true colour is written as white beside its own.
            const int aci =
                layer.color.kind() == engine::Color::Kind::Index ? layer.color.aci() : 7;
            integer(out, 62, layer.on ? aci : -aci);
            text(out, 6, linetypeName(layer.linetype));
            std::string items;
            if (const std::int32_t rgb = layer.color.trueColor(); rgb >= 0) {
                text(items, 1000, xdata::kTrueColor);
                integer(items, 1071, rgb);
            }
            if (layer.lineweight != engine::lineweight::kDefault) {
                text(items, 1000, xdata::kLineweight);
                integer(items, 1070, layer.lineweight);
            }
            if (!layer.plot) text(items, 1000, xdata::kNoPlot);
            extended(out, items);
        }
        // Layers older drawings name only in a graphic's "Layer" property.
        for (const std::string& name : propertyLayers_) {
            pair(out, 0, "LAYER");
            text(out, 2, name);
            integer(out, 70, 0);
            integer(out, 62, 7);
            pair(out, 6, "CONTINUOUS");
        }
        pair(out, 0, "ENDTAB");

        table(out, "STYLE", static_cast<int>(d_.textStyles().size()));
        for (const engine::TextStyle& style : d_.textStyles().items()) {
            pair(out, 0, "STYLE");
            text(out, 2, style.name);
            integer(out, 70, 0);
            real(out, 40, style.height);
            real(out, 41, style.widthFactor);
            real(out, 50, style.oblique);
            integer(out, 71, 0);
            real(out, 42, style.height > 0 ? style.height : 2.5);
            text(out, 3, style.font);
            text(out, 4, style.bigFont);
        }
        pair(out, 0, "ENDTAB");

        table(out, "APPID", 2);
        pair(out, 0, "APPID");
        pair(out, 2, "ACAD");
        integer(out, 70, 0);
        pair(out, 0, "APPID");
        pair(out, 2, xdata::kApplication);
        integer(out, 70, 0);
        std::string items;
        for (const engine::Property& p : d_.properties().items())
            if (p.name != "TileMode") property(items, p);
        extended(out, items);
        pair(out, 0, "ENDTAB");
        pair(out, 0, "ENDSEC");
    }

    static void table(std::string& out, std::string_view name, int entries) {
        pair(out, 0, "TABLE");
        pair(out, 2, name);
        integer(out, 70, entries);
    }

    void block(std::string_view name, int flags, const std::string& body) {
        pair(out_, 0, "BLOCK");
        pair(out_, 8, "0");
        text(out_, 2, name);
        integer(out_, 70, flags);
        point(out_, 10, {});
        text(out_, 3, name);
        pair(out_, 1, "");
        out_ += body;
        pair(out_, 0, "ENDBLK");
        pair(out_, 8, "0");
        flush(false);
    }

    // Hands the text written so far to the sink once there is enough of it (or all of it).
    void flush(bool all) {
        if (out_.empty() || (!all && out_.size() < kFlushBytes)) return;
        sink_(out_);
        out_.clear();
    }
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

    // --- extended data ----------------------------------------------------------------------
    static void property(std::string& items, const engine::Property& p) {
        text(items, 1000, xdata::kProperty);
        text(items, 1000, p.name);
        using T = Value::Type;
        switch (p.value.type()) {
            case T::Empty:
                text(items, 1000, "Empty");
                break;
            case T::I2:
                text(items, 1000, "I2"), integer(items, 1070, p.value.asI2());
                break;
            case T::I4:
                text(items, 1000, "I4"), integer(items, 1071, p.value.asI4());
                break;
            case T::R8:
                text(items, 1000, "R8"), real(items, 1040, p.value.asR8());
                break;
            case T::String:
                text(items, 1000, "String"), text(items, 1000, p.value.asString());
                break;
            case T::Boolean:
                text(items, 1000, "Boolean"), integer(items, 1070, p.value.asBool() ? 1 : 0);
                break;
        }
    }
    static void extended(std::string& out, const std::string& items) {
        if (items.empty()) return;
        pair(out, 1001, xdata::kApplication);
        out += items;
    }

    // --- graphics ---------------------------------------------------------------------------
    struct Common {
        std::string layer = "0";
        int color = 256;
        std::string_view linetype;  // empty: by layer
        bool paper = false;
        std::string items;  // extended data items
    };

    static bool live(const engine::GraphicRecord& r) {
        return (r.flags & (engine::graphicflag::kFree | engine::graphicflag::kRemoved)) == 0;
    }

    // What every entity of the graphic carries; `native` names the properties written as
    // fields of their own, left out of the extended data.
    Common common(Index g, std::initializer_list<std::string_view> native) {
        Common c;
        const engine::GraphicStyle& style = d_.style(g);
        const bool styled = d_.styleIndex(g) != 0;
        if (styled) styleFields(c, style);
        const engine::GraphicExtra* x = d_.extra(g);
        if (x) {
            for (const engine::Property& p : x->properties.items()) {
                const std::string_view n = p.name;
                // Values a reader would not give back as this property (layer "0", colour by
                // layer) stay in the extended data.
                // Older drawings name the layer and colour in these properties.
                if (n == prop::kLayer && p.value.type() == Value::Type::String &&
                    !p.value.asString().empty() && p.value.asString() != "0" && style.layer == 0) {
                    c.layer = p.value.asString();
                    continue;
                }
                if (n == prop::kColor && p.value.type() == Value::Type::I2 && p.value.asI2() >= 0 &&
                    p.value.asI2() < 256 && style.color == engine::Color::byLayer()) {
                    c.color = p.value.asI2();
                    continue;
                }
                if (n == prop::kLayout) c.paper = true;
                bool skip = false;
                for (std::string_view s : native) skip = skip || n == s;
                if (!skip) property(c.items, p);
            }
            if (!x->regenMethod.empty()) {
                text(c.items, 1000, xdata::kRegen);
                text(c.items, 1000, x->regenMethod);
            }
        }
        if (d_.record(g).cosmetic()) text(c.items, 1000, xdata::kCosmetic);
        const std::string_view type = d_.typeName(g);
        if (type != "GRAPHIC" && type != "TEXT") {
            text(c.items, 1000, xdata::kType);
            text(c.items, 1000, type);
        }
        return c;
    }

    // The style's groups; what R12 has no group for goes to the extended data.
    void styleFields(Common& c, const engine::GraphicStyle& style) const {
        c.layer = d_.layers()[style.layer].name;
        switch (style.color.kind()) {
            case engine::Color::Kind::ByLayer:
            case engine::Color::Kind::ByBlock:
            case engine::Color::Kind::Index:
                c.color = style.color.aci();
                break;
            case engine::Color::Kind::True:
                text(c.items, 1000, xdata::kTrueColor);
                integer(c.items, 1071, style.color.trueColor());
                break;
        }
        if (style.linetype == engine::kLinetypeByBlock)
            c.linetype = "BYBLOCK";
        else if (style.linetype != engine::kLinetypeByLayer)
            c.linetype = linetypeName(style.linetype);
        if (style.lineweight != engine::lineweight::kByLayer) {
            text(c.items, 1000, xdata::kLineweight);
            integer(c.items, 1070, style.lineweight);
        }
        if (style.linetypeScale != 1) {
            text(c.items, 1000, xdata::kLinetypeScale);
            real(c.items, 1040, style.linetypeScale);
        }
        if (!style.visible) text(c.items, 1000, xdata::kInvisible);
    }

    // An entity's first groups; with `subclass` (an entity R12 lacks), the subclass markers
    // of later versions, by which readers know it.
    static void start(std::string& out, std::string_view kind, const Common& c,
                      std::string_view subclass = {}) {
        pair(out, 0, kind);
        if (!subclass.empty()) pair(out, 100, "AcDbEntity");
        text(out, 8, c.layer);
        if (!c.linetype.empty()) text(out, 6, c.linetype);
        if (c.color != 256) integer(out, 62, c.color);
        if (c.paper) integer(out, 67, 1);
        if (!subclass.empty()) pair(out, 100, subclass);
    }

    void vertexFlags(std::string& items, Index g) const {
        const engine::GraphicRecord& r = d_.record(g);
        const auto flags = d_.vertexFlagArray().subspan(r.firstVertex, r.vertexCount);
        bool plain = true;
        for (std::uint8_t f : flags) plain = plain && f == engine::vertexflag::kDefault;
        if (plain) return;
        text(items, 1000, xdata::kVertexFlags);
        integer(items, 1071, static_cast<std::int64_t>(flags.size()));
        for (std::uint8_t f : flags) integer(items, 1070, f);
    }

    // A live graphic that is neither a text nor a shape: it becomes an insert.
    bool isGroup(Index g) const {
        const engine::GraphicRecord& r = d_.record(g);
        if (!live(r)) return false;
        if (!d_.children(Container::graphic(g)).empty()) return true;
        const std::string_view type = d_.typeName(g);
        if (r.curved()) return !hasCurveVertices(g);
        if (isCorners(g)) return false;
        return !(type == "TEXT" && r.vertexCount == 1) && !(type == "GRAPHIC" && r.vertexCount > 0);
    }

    // A SOLID's or 3DFACE's outline as the reader makes it: four corners and the first again.
    bool isCorners(Index g) const {
        const std::string_view type = d_.typeName(g);
        return (type == "SOLID" || type == "3DFACE") && d_.record(g).vertexCount == 5 &&
               d_.children(Container::graphic(g)).empty();
    }

    void cornersEntity(std::string& out, Index g) {
        const bool solid = d_.typeName(g) == "SOLID";
        Common c = common(g, {});
        vertexFlags(c.items, g);
        const auto v = d_.vertices(g);
        start(out, solid ? "SOLID" : "3DFACE", c);
        point(out, 10, v[0]);
        point(out, 11, v[1]);
        point(out, 12, solid ? v[3] : v[2]);
        point(out, 13, solid ? v[2] : v[3]);
        if (!solid) {
            int hidden = 0;
            for (int i = 1; i <= 4; ++i)
                if (!(d_.vertexFlags(g, static_cast<std::uint32_t>(i)) &
                      engine::vertexflag::kPenDown))
                    hidden |= 1 << (i - 1);
            if (hidden != 0) integer(out, 70, hidden);
        }
        extended(out, c.items);
    }

    // A curve has the vertices its entity needs: its centre, two spline points, a vertex.
    bool hasCurveVertices(Index g) const {
        const std::uint32_t n = d_.record(g).vertexCount;
        return d_.curve(g)->kind == engine::CurveKind::Spline ? n >= 2 : n >= 1;
    }

    void entity(std::string& out, Index g) {
        const engine::GraphicRecord& r = d_.record(g);
        if (!live(r)) return;
        if (isGroup(g)) {
            group(out, g, insertedBlock(g) ? 0 : anonymousBlock(g));
        } else if (d_.typeName(g) == "TEXT") {
            textEntity(out, g);
        } else if (d_.record(g).curved()) {
            curveEntity(out, g);
        } else if (isCorners(g)) {
            cornersEntity(out, g);
        } else {
            shape(out, g);
        }
    }

    // The layer a graphic's entity is written on ("0" unless its property says another).
    static const std::string* layerOf(const engine::GraphicExtra* x) {
        const engine::Property* p = x ? x->properties.get(prop::kLayer) : nullptr;
        return p && p->value.type() == Value::Type::String && !p->value.asString().empty()
                   ? &p->value.asString()
                   : nullptr;
    }

    // The layers of every graphic written, for the table that comes before them.
    void gatherLayers() {
        const auto blocks = d_.blocks();
        for (std::size_t b = 0; b < blocks.size(); ++b)
            gatherLayers(d_.children(Container::block(static_cast<Index>(b))));
        gatherLayers(d_.children(Container::topLevel()));
    }
    void gatherLayers(std::span<const Index> graphics) {
        for (Index g : graphics) {
            if (!live(d_.record(g))) continue;
            if (const std::string* layer = layerOf(d_.extra(g));
                layer && d_.layers().find(*layer) == engine::kNone)
                propertyLayers_.insert(*layer);
            // The children of an insert of a drawing's block are not written: the block is.
            if (!isGroup(g) || !insertedBlock(g)) gatherLayers(d_.children(Container::graphic(g)));
        }
    }

    void textEntity(std::string& out, Index g) {
        Common c = common(g, {});
        const engine::GraphicExtra* x = d_.extra(g);
        const double rotation = x ? x->rotation : 0;
        const double degrees = rotation / kDegree;
        if (degrees * kDegree != rotation) {
            text(c.items, 1000, xdata::kRotation);
            real(c.items, 1040, rotation);
        }
        vertexFlags(c.items, g);
        start(out, "TEXT", c);
        point(out, 10, d_.vertex(g, 0));
        real(out, 40, x ? x->textHeight : 0);
        text(out, 1, x ? x->text : std::string(), true);
        if (rotation != 0) real(out, 50, degrees);
        if (const Index style = d_.textStyle(g); style != 0)
            text(out, 7, d_.textStyles()[style].name);
        extended(out, c.items);
    }

    // CIRCLE, ARC, ELLIPSE, SPLINE or a bulged POLYLINE, of a curve with the vertices it
    // needs. ELLIPSE and SPLINE, which R12 lacks, carry the subclass markers of later versions,
    // by which readers know them.
    void curveEntity(std::string& out, Index g) {
        using engine::CurveKind;
        const engine::Curve& k = *d_.curve(g);
        const auto v = d_.vertices(g);
        Common c = common(g, {});
        vertexFlags(c.items, g);
        // The normal as the curve has it, so that a reader gets it back to the last bit.
        const engine::Point3 n = k.normal;
        const Xform toWorld = Xform::ocs(n);
        engine::Point3 x, y;
        engine::planeAxes(n, x, y);
        const engine::Point3 axis = engine::unit(n);
        auto ocs = [&](engine::Point3 p) {
            return engine::Point3{engine::dot(p, x), engine::dot(p, y), engine::dot(p, axis)};
        };
        // Where object coordinates do not give the vertices back exactly (a tilted plane), the
        // extended data keeps them.
        auto exactVertices = [&](std::span<const engine::Point3> object) {
            bool exact = true;
            for (std::size_t i = 0; i < v.size(); ++i)
                exact = exact && toWorld.apply(object[i]) == v[i];
            if (exact) return;
            text(c.items, 1000, xdata::kVertices);
            integer(c.items, 1071, static_cast<std::int64_t>(v.size()));
            for (const engine::Point3& p : v) point(c.items, 1010, p);
        };
        const bool upright = n == engine::Point3{0, 0, 1};
        switch (k.kind) {
            case CurveKind::Circle:
            case CurveKind::Arc: {
                const engine::Point3 centre = ocs(v[0]);
                exactVertices({&centre, 1});
                if (k.kind == CurveKind::Arc && (k.start / kDegree * kDegree != k.start ||
                                                 k.end / kDegree * kDegree != k.end)) {
                    text(c.items, 1000, xdata::kAngles);
                    real(c.items, 1040, k.start);
                    real(c.items, 1040, k.end);
                }
                start(out, k.kind == CurveKind::Circle ? "CIRCLE" : "ARC", c);
                point(out, 10, centre);
                real(out, 40, k.radius);
                if (k.kind == CurveKind::Arc) {
                    real(out, 50, k.start / kDegree);
                    real(out, 51, k.end / kDegree);
                }
                if (!upright) point(out, 210, n);
                break;
            }
            case CurveKind::Ellipse:
                start(out, "ELLIPSE", c, "AcDbEllipse");
                point(out, 10, v[0]);
                point(out, 11, k.major);
                point(out, 210, n);
                real(out, 40, k.ratio);
                real(out, 41, k.start);
                real(out, 42, k.end);
                break;
            case CurveKind::Spline: {
                start(out, "SPLINE", c, "AcDbSpline");
                const bool fitOnly = k.knots.empty();
                if (!upright) point(out, 210, n);
                integer(out, 70, (k.splineFlags & ~1) | (k.closed ? 1 : 0));
                integer(out, 71, fitOnly ? 3 : k.degree);
                integer(out, 72, static_cast<std::int64_t>(k.knots.size()));
                integer(out, 73, fitOnly ? 0 : static_cast<std::int64_t>(v.size()));
                integer(out, 74, static_cast<std::int64_t>(fitOnly ? v.size() : k.fit.size()));
                for (const double knot : k.knots) real(out, 40, knot);
                if (!fitOnly)
                    for (const double w : k.weights) real(out, 41, w);
                if (!(k.startTangent == engine::Point3{})) point(out, 12, k.startTangent);
                if (!(k.endTangent == engine::Point3{})) point(out, 13, k.endTangent);
                if (!fitOnly)
                    for (const engine::Point3& p : v) point(out, 10, p);
                for (const engine::Point3& p : fitOnly ? v : std::span(k.fit)) point(out, 11, p);
                break;
            }
            case CurveKind::Polyline: {
                const double elevation = ocs(v[0]).z;
                std::vector<engine::Point3> object;
                for (const engine::Point3& p : v) object.push_back({ocs(p).x, ocs(p).y, elevation});
                exactVertices(object);
                start(out, "POLYLINE", c);
                integer(out, 66, 1);
                point(out, 10, {0, 0, elevation});
                integer(out, 70, k.closed ? 1 : 0);
                if (!upright) point(out, 210, n);
                extended(out, c.items);
                for (std::size_t i = 0; i < v.size(); ++i) {
                    pair(out, 0, "VERTEX");
                    text(out, 8, c.layer);
                    point(out, 10, object[i]);
                    if (2 * i + 1 < k.widths.size()) {
                        if (k.widths[2 * i] != 0) real(out, 40, k.widths[2 * i]);
                        if (k.widths[2 * i + 1] != 0) real(out, 41, k.widths[2 * i + 1]);
                    }
                    if (i < k.bulges.size() && k.bulges[i] != 0) real(out, 42, k.bulges[i]);
                }
                pair(out, 0, "SEQEND");
                text(out, 8, c.layer);
                return;
            }
        }
        extended(out, c.items);
    }

    void shape(std::string& out, Index g) {
        Common c = common(g, {});
        vertexFlags(c.items, g);
        const std::uint32_t n = d_.vertexCount(g);
        if (n == 1) {
            start(out, "POINT", c);
            point(out, 10, d_.vertex(g, 0));
        } else if (n == 2) {
            start(out, "LINE", c);
            point(out, 10, d_.vertex(g, 0));
            point(out, 11, d_.vertex(g, 1));
        } else {
            const double z = d_.vertex(g, 0).z;
            bool flat = true;
            for (std::uint32_t i = 1; i < n; ++i) flat = flat && d_.vertex(g, i).z == z;
            start(out, "POLYLINE", c);
            integer(out, 66, 1);
            point(out, 10, {0, 0, flat ? z : 0});
            integer(out, 70, flat ? 0 : 8);
            extended(out, c.items);
            for (std::uint32_t i = 0; i < n; ++i) {
                pair(out, 0, "VERTEX");
                text(out, 8, c.layer);
                point(out, 10, d_.vertex(g, i));
                if (!flat) integer(out, 70, 32);
            }
            pair(out, 0, "SEQEND");
            text(out, 8, c.layer);
            return;
        }
        extended(out, c.items);
    }

    // The name of the drawing's block a group is an insert of, or nullptr.
    const std::string* insertedBlock(Index g) const {
        const engine::GraphicExtra* x = d_.extra(g);
        const engine::Property* named = x ? x->properties.get(prop::kBlock) : nullptr;
        return named && named->value.type() == Value::Type::String &&
                       d_.findBlock(named->value.asString()) != engine::kNone
                   ? &named->value.asString()
                   : nullptr;
    }

    // Writes the block of a group that is not an insert of one of the drawing's blocks (the
    // blocks of groups inside it first); returns its number.
    int anonymousBlock(Index g) {
        const int number = ++anonymous_;
        std::string body;
        for (Index child : d_.children(Container::graphic(g))) entity(body, child);
        block("*U" + std::to_string(number), 1, body);
        return number;
    }

    // An insert of one of the drawing's blocks keeps that block; any other group has a block
    // of its own, `anonymous` (written before).
    void group(std::string& out, Index g, int anonymous) {
        const engine::GraphicExtra* x = d_.extra(g);
        const std::string* inserted = insertedBlock(g);
        const bool isInsert = inserted != nullptr;
        Common c = isInsert ? common(g, {prop::kBlock, prop::kInsertX, prop::kInsertY,
                                         prop::kInsertZ, prop::kInsertScaleX, prop::kInsertScaleY,
                                         prop::kInsertScaleZ, prop::kInsertRotation})
                            : common(g, {});
        const std::uint32_t n = d_.vertexCount(g);
        if (n > 0) {
            text(c.items, 1000, xdata::kVertices);
            integer(c.items, 1071, n);
            for (std::uint32_t i = 0; i < n; ++i) point(c.items, 1010, d_.vertex(g, i));
            vertexFlags(c.items, g);
        }
        const std::string name = isInsert ? *inserted : "*U" + std::to_string(anonymous);
        auto number = [&](std::string_view key, double plain) {
            if (!isInsert) return plain;
            const engine::Property* p = x->properties.get(key);
            return p ? p->value.number(plain) : plain;
        };
        start(out, "INSERT", c);
        text(out, 2, name);
        point(out, 10,
              {number(prop::kInsertX, 0), number(prop::kInsertY, 0), number(prop::kInsertZ, 0)});
        for (const auto& [key, code] :
             {std::pair{prop::kInsertScaleX, 41}, std::pair{prop::kInsertScaleY, 42},
              std::pair{prop::kInsertScaleZ, 43}})
            if (const double v = number(key, 1); v != 1) real(out, code, v);
        if (const double v = number(prop::kInsertRotation, 0); v != 0) real(out, 50, v);
        extended(out, c.items);
    }

    const engine::Drawing& d_;
    const TextSink& sink_;
    std::string out_;  // what is not yet handed to the sink
    // Layers named by properties only, not in the drawing's table.
    std::set<std::string, std::less<>> propertyLayers_;
    int anonymous_ = 0;
};

}  // namespace
}  // namespace dxf

std::string writeDxf(const engine::Drawing& drawing) {
    std::string text;
    writeDxf(drawing, [&](std::string_view piece) { text += piece; });
    return text;
}

void writeDxf(const engine::Drawing& drawing, const TextSink& sink) {
    dxf::Writer(drawing, sink).run();
}

void writeDxfFile(const engine::Drawing& drawing, const std::string& path) {
    try {
        safewrite::AtomicFile file(path);
        try {
            writeDxf(drawing, [&](std::string_view piece) { file.write(piece); });
        } catch (const FileError& e) {
            throw FileError("cannot write \"" + path + "\": " + e.what());
        }
        file.commit();
    } catch (const safewrite::Error& e) {
        throw FileError(e.what());
    }
}

}  // namespace quillex::file
