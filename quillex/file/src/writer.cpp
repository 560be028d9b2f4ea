/*
 * Turns a drawing into JSON text by appending to one string buffer, with no tree of values in
 * between. A first pass over the graphic records gathers the counts and the version, which stand
 * at the head of the text; a second walks the containers and writes each graphic with its nested
 * ones. The helpers share that buffer and add at its end, so the order of calls is the order of
 * the text. Full buffers go to a sink; the functions at the end differ in where it puts them: a
 * string, the caller's choice or a file committed as a whole.
 */
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "jsonout.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/file/qxd.h"
#include "safewrite/atomicfile.h"

namespace quillex::file {

namespace {

using detail::appendDouble;
using detail::appendInt;
using detail::appendString;

// Streams the document: the text held at any time is a buffer and the graphic being written.
class Writer {
  public:
    Writer(const engine::Drawing& drawing, const TextSink& sink) : d_(drawing), sink_(sink) {}

    // The records are gone through before anything is written, because the counts and the version
    // precede the graphics and text already handed to the sink cannot be changed.
    void run() {
        std::int64_t graphics = 0, vertices = 0;
        bool curves = false, formats = false, references = false;
        const auto records = d_.records();
        for (std::size_t g = 0; g < records.size(); ++g) {
            const engine::GraphicRecord& r = records[g];
            // Free and removed records keep their place in the array. children() makes the same
            // test, so the counts and the written text leave out the same records.
            if (r.flags & (engine::graphicflag::kFree | engine::graphicflag::kRemoved)) continue;
            ++graphics;
            vertices += r.vertexCount;
            curves = curves || r.curved();
            formats = formats || (r.type == engine::kTypeText &&
                                  !d_.textFormat(static_cast<engine::Index>(g)).plain());
            // The lookup is made only for records with exactly one vertex, the insertion point,
            // and no longer once a reference has been found.
            references =
                references || (r.vertexCount == 1 && d_.reference(static_cast<engine::Index>(g)));
        }
        // The buffer is handed over only after a whole graphic has passed the limit, so there is
        // some room beyond it. A graphic that runs over by more than 4096 bytes still makes the
        // string grow.
        out_.reserve(kFlushBytes + 4096);
        // A 1.x reader would take a curve for its defining points: such a drawing is 2.0; one
        // with text formats is 2.1, which a 2.0 reader reads as plain texts; a 2.x reader would
        // take a block reference for its insertion point: one with references is 3.0.
        const bool version2 = curves || formats || !d_.tablesAsNew() || !d_.layouts().empty();
        out_ += "{\"format\":\"quillex-drawing\",\"version\":\"";
        // The minor number is 1 only for formats without references. So curves alone give 2.0,
        // formats with or without curves 2.1, references with formats 3.0, and a drawing with none
        // of these, new tables and no layouts 1.0.
        appendInt(out_, references ? 3 : version2 ? 2 : 1);
        out_ += formats && !references ? ".1" : ".0";
        out_ += "\",\n\"counts\":{\"graphics\":";
        appendInt(out_, graphics);
        out_ += ",\"vertices\":";
        appendInt(out_, vertices);
        out_ += "},\n\"properties\":";
        properties(d_.properties());
        // Tables that differ from a new drawing's also raise the version to at least 2, so a 1.0
        // text has no table members.
        if (!d_.tablesAsNew()) tables();
        out_ += ",\n\"graphics\":[";
        children(d_.children(engine::Container::topLevel()), 0, true);
        out_ += "],\n\"blocks\":[";
        bool first = true;
        for (std::size_t b = 0; b < d_.blocks().size(); ++b) {
            const engine::Block& block = d_.blocks()[b];
            out_ += first ? "\n" : ",\n";
            first = false;
            out_ += "{\"name\":";
            appendString(out_, block.name);
            out_ += ",\"graphics\":[";
            children(d_.children(engine::Container::block(static_cast<engine::Index>(b))), 0, true);
            out_ += "]}";
        }
        out_ += ']';
        if (!d_.layouts().empty()) layouts();
        out_ += "}\n";
        // What has gathered since the last full buffer is below the limit and would stay behind
        // without this; a small drawing reaches the sink here for the first time.
        flush(true);
    }

  private:
    // Each layout with its viewports: centre x, y, width, height on the paper, the model's
    // centre x, y and height they show, and their twist.
    void layouts() {
        out_ += ",\n\"layouts\":[";
        for (const engine::Layout& l : d_.layouts()) {
            // The first element is known by its address. This needs contiguous storage and a loop
            // variable that is a reference: with a copy the addresses would never match and a
            // comma would open the list.
            if (&l != d_.layouts().data()) out_ += ',';
            out_ += "\n{\"name\":";
            appendString(out_, l.name);
            out_ += ",\"block\":";
            appendString(out_, l.block);
            out_ += ",\"order\":";
            appendInt(out_, l.order);
            out_ += ",\"viewports\":[";
            for (const engine::Viewport& v : l.viewports) {
                if (&v != l.viewports.data()) out_ += ',';
                // The eight numbers carry no keys and are told apart by position alone, so their
                // order is part of the format.
                const double values[] = {v.centre.x,     v.centre.y,     v.width,      v.height,
                                         v.viewCentre.x, v.viewCentre.y, v.viewHeight, v.twist};
                out_ += '[';
                for (const double& value : values) {
                    if (&value != values) out_ += ',';
                    appendDouble(out_, value);
                }
                out_ += ']';
            }
            out_ += "]}";
        }
        out_ += ']';
    }

    // --- tables (version 2.0) ---------------------------------------------------------------
    // ByLayer, ByBlock, an ACI number, or a true colour as "#RRGGBB".
    void color(engine::Color c) {
        switch (c.kind()) {
            case engine::Color::Kind::ByLayer:
                out_ += "\"ByLayer\"";
                break;
            case engine::Color::Kind::ByBlock:
                out_ += "\"ByBlock\"";
                break;
            case engine::Color::Kind::Index:
                // An index is a bare number while the other kinds are strings, so the JSON type
                // already separates them.
                appendInt(out_, c.aci());
                break;
            case engine::Color::Kind::True: {
                static constexpr char kHex[] = "0123456789ABCDEF";
                out_ += "\"#";
                // Six digits from the highest four bits down, which keeps leading zeros: 0x0A0B0C
                // gives 0A0B0C.
                for (int shift = 20; shift >= 0; shift -= 4)
                    out_ += kHex[(c.trueColor() >> shift) & 0xF];
                out_ += '"';
                break;
            }
        }
    }
    // Starts with a comma, so it can only follow a member already written in the same object. The
    // name is not escaped and must hold no quote or backslash.
    void field(std::string_view name) {
        out_ += ",\"";
        out_ += name;
        out_ += "\":";
    }
    void flag(std::string_view name, bool on) {
        field(name);
        out_ += on ? "true" : "false";
    }

    // Linetypes before the layers and styles that name them, layers before the styles.
    void tables() {
        out_ += ",\n\"linetypes\":[";
        for (const engine::Linetype& t : d_.linetypes().items()) {
            if (&t != d_.linetypes().items().data()) out_ += ',';
            out_ += "{\"name\":";
            appendString(out_, t.name);
            field("description");
            appendString(out_, t.description);
            field("pattern");
            out_ += '[';
            for (std::size_t i = 0; i < t.pattern.size(); ++i) {
                if (i > 0) out_ += ',';
                appendDouble(out_, t.pattern[i]);
            }
            out_ += "]}";
        }
        out_ += "],\n\"layers\":[";
        for (const engine::Layer& l : d_.layers().items()) {
            if (&l != d_.layers().items().data()) out_ += ',';
            out_ += "{\"name\":";
            appendString(out_, l.name);
            field("color");
            color(l.color);
            field("linetype");
            // The layer holds an index into the linetypes; the name is written in its place, so
            // this link does not depend on the order of that table.
            appendString(out_, d_.linetypes()[l.linetype].name);
            field("lineweight");
            appendInt(out_, l.lineweight);
            flag("on", l.on);
            flag("frozen", l.frozen);
            flag("locked", l.locked);
            flag("plot", l.plot);
            out_ += '}';
        }
        out_ += "],\n\"textStyles\":[";
        // Every text style is written, in table order, because a graphic refers to its style by
        // index and not by name.
        for (const engine::TextStyle& t : d_.textStyles().items()) {
            if (&t != d_.textStyles().items().data()) out_ += ',';
            out_ += "{\"name\":";
            appendString(out_, t.name);
            field("font");
            appendString(out_, t.font);
            field("bigFont");
            appendString(out_, t.bigFont);
            field("height");
            appendDouble(out_, t.height);
            field("widthFactor");
            appendDouble(out_, t.widthFactor);
            field("oblique");
            appendDouble(out_, t.oblique);
            out_ += '}';
        }
        out_ += "],\n\"styles\":[";
        // Each entry's position is the number that graphic() writes as "style", so none may be
        // skipped or moved, not even entry 0, which graphics leave unsaid.
        for (const engine::GraphicStyle& s : d_.styles()) {
            if (&s != d_.styles().data()) out_ += ',';
            out_ += "{\"layer\":";
            appendString(out_, d_.layers()[s.layer].name);
            field("color");
            color(s.color);
            field("linetype");
            appendString(out_, d_.linetypes()[s.linetype].name);
            field("linetypeScale");
            appendDouble(out_, s.linetypeScale);
            field("lineweight");
            appendInt(out_, s.lineweight);
            flag("visible", s.visible);
            out_ += '}';
        }
        out_ += ']';
    }

    // One mebibyte. It is a threshold and not a cap: a root graphic is finished, with all that is
    // nested in it, before the size is looked at.
    static constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

    // Hands the text written so far to the sink once there is enough of it (or all of it).
    void flush(bool all) {
        // An empty buffer is never handed over, even at the end, so the sink gets no empty pieces.
        if (out_.empty() || (!all && out_.size() < kFlushBytes)) return;
        // The sink sees the buffer itself, which is cleared and filled again afterwards. A sink
        // that wants to keep the text must copy it before it returns.
        sink_(out_);
        out_.clear();
    }

    // `roots`: the graphics of the drawing or of a block, after each of which the text may go.
    void children(std::span<const engine::Index> list, int depth, bool roots = false) {
        // Tells whether a graphic has been written yet, not whether it is the first in the list:
        // with a removed graphic ahead of two live ones, the first live one still gets no comma.
        bool first = true;
        for (engine::Index g : list) {
            const engine::GraphicRecord& r = d_.record(g);
            if (r.flags & (engine::graphicflag::kFree | engine::graphicflag::kRemoved)) continue;
            out_ += first ? "\n" : ",\n";
            first = false;
            // One space for each level of nesting; roots have none.
            out_.append(static_cast<std::size_t>(depth), ' ');
            graphic(g, depth);
            if (roots) flush(false);
        }
    }

    // Calls itself through children() for nested graphics, so deep nesting costs call stack.
    // Members at their usual value are mostly left out, but id, type and vertices are written for
    // every graphic.
    void graphic(engine::Index g, int depth) {
        const engine::GraphicRecord& r = d_.record(g);
        out_ += "{\"id\":";
        appendInt(out_, r.id.value());
        out_ += ",\"type\":";
        appendString(out_, d_.typeName(g));
        // Style 0 is left out, so a graphic without this member has style 0.
        if (const std::uint32_t style = d_.styleIndex(g); style != 0) {
            out_ += ",\"style\":";
            appendInt(out_, style);
        }
        if (r.cosmetic()) out_ += ",\"cosmetic\":true";
        // Null for a graphic that has none of these values, which then goes straight on to its
        // vertices.
        if (const engine::GraphicExtra* x = d_.extra(g)) {
            if (!x->regenMethod.empty()) {
                out_ += ",\"regen\":";
                appendString(out_, x->regenMethod);
            }
            // A TEXT keeps the member even when its string is empty; other types have it only with
            // a string to show.
            if (!x->text.empty() || d_.typeName(g) == "TEXT") {
                out_ += ",\"text\":";
                appendString(out_, x->text);
            }
            // Any graphic with a string states its height, even a height of 0. An empty TEXT of
            // height 0 therefore has "text" but no "height".
            if (x->textHeight != 0 || !x->text.empty()) {
                out_ += ",\"height\":";
                appendDouble(out_, x->textHeight);
            }
            if (x->rotation != 0) {
                out_ += ",\"rotation\":";
                appendDouble(out_, x->rotation);
            }
            if (x->textStyle != 0) {
                out_ += ",\"textStyle\":";
                appendInt(out_, x->textStyle);
            }
            if (!x->textFormat.plain()) textFormat(x->textFormat);
            if (!x->properties.empty()) {
                out_ += ",\"properties\":";
                properties(x->properties);
            }
        }
        out_ += ",\"vertices\":[";
        const auto positions = d_.vertexPositions();
        const auto flags = d_.vertexFlagArray();
        // The vertices of all graphics lie in shared arrays, with this one's in a single run: with
        // firstVertex 10 and vertexCount 3, the indices 10 to 12. Positions and flags use the same
        // index.
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const engine::Point3 p = positions[r.firstVertex + i];
            if (i > 0) out_ += ',';
            out_ += '[';
            appendDouble(out_, p.x);
            out_ += ',';
            appendDouble(out_, p.y);
            out_ += ',';
            appendDouble(out_, p.z);
            const std::uint8_t f = flags[r.firstVertex + i];
            // A vertex has three numbers, and a fourth only when its flags are not the default, so
            // the length of the array tells whether flags are given.
            if (f != engine::vertexflag::kDefault) {
                out_ += ',';
                appendInt(out_, f);
            }
            out_ += ']';
        }
        out_ += ']';
        // The curve adds to the vertices written above and does not repeat them: a circle has its
        // centre there as its one vertex and its radius here.
        if (const engine::Curve* c = d_.curve(g)) curve(*c);
        if (const engine::BlockReference* ref = d_.reference(g)) reference(*ref);
        const auto kids = d_.children(engine::Container::graphic(g));
        if (!kids.empty()) {
            out_ += ",\"graphics\":[";
            children(kids, depth + 1);
            out_ += ']';
        }
        out_ += '}';
    }

    // The values that differ from a plain text's.
    void textFormat(const engine::TextFormat& f) {
        // A default-built format decides what is left out. A reader has to fill in the same
        // defaults, so changing one in the engine changes what existing files mean.
        static const engine::TextFormat plain;
        out_ += ",\"textFormat\":{";
        bool first = true;
        // No member here is certain to be written, so the comma depends on whether another came
        // before; field() would put one after the opening brace.
        auto key = [&](std::string_view k) {
            if (!first) out_ += ',';
            first = false;
            out_ += '"';
            out_ += k;
            out_ += "\":";
        };
        // The comparison is exact: a value off the usual one by its last bit is written, and so is
        // a NaN, which equals nothing.
        auto number = [&](std::string_view k, double v, double usual) {
            if (v == usual) return;
            key(k);
            appendDouble(out_, v);
        };
        auto integer = [&](std::string_view k, int v, int usual) {
            if (v == usual) return;
            key(k);
            appendInt(out_, v);
        };
        // The enumerators are stored as their numbers, so renumbering TextAlign or TextBaseline
        // would change how existing files read.
        integer("align", static_cast<int>(f.align), 0);
        integer("baseline", static_cast<int>(f.baseline), 0);
        if (!(f.alignPoint == plain.alignPoint)) {
            key("alignPoint");
            out_ += '[';
            appendDouble(out_, f.alignPoint.x);
            out_ += ',';
            appendDouble(out_, f.alignPoint.y);
            out_ += ',';
            appendDouble(out_, f.alignPoint.z);
            out_ += ']';
        }
        number("widthFactor", f.widthFactor, plain.widthFactor);
        number("oblique", f.oblique, plain.oblique);
        if (f.paragraphs) {
            key("paragraphs");
            out_ += "true";
        }
        integer("attachment", f.attachment, plain.attachment);
        number("referenceWidth", f.referenceWidth, plain.referenceWidth);
        number("lineSpacing", f.lineSpacing, plain.lineSpacing);
        integer("lineSpacingStyle", f.lineSpacingStyle, plain.lineSpacingStyle);
        if (!f.content.empty()) {
            key("content");
            appendString(out_, f.content);
        }
        out_ += '}';
    }

    // The braces are added here and not in curveFields(), because fill() puts further members into
    // the same object after the curve's own.
    void curve(const engine::Curve& c) {
        out_ += ",\"curve\":{";
        curveFields(c);
        out_ += '}';
    }

    // The curve's kind and the values that differ from a plain curve's.
    void curveFields(const engine::Curve& c) {
        using engine::CurveKind;
        // Indexed by the enumerator's number: the names must stand in the order of CurveKind, and
        // a new kind needs its name here, or the lookup runs past the end.
        static constexpr std::string_view kKinds[] = {"circle", "arc",      "ellipse",
                                                      "spline", "polyline", "fill"};
        static const engine::Curve plain;
        out_ += "\"kind\":\"";
        out_ += kKinds[static_cast<std::size_t>(c.kind)];
        out_ += '"';
        auto number = [&](std::string_view key, double v, double usual) {
            if (v == usual) return;
            out_ += ",\"";
            out_ += key;
            out_ += "\":";
            appendDouble(out_, v);
        };
        auto xyz = [&](engine::Point3 p) {
            out_ += '[';
            appendDouble(out_, p.x);
            out_ += ',';
            appendDouble(out_, p.y);
            out_ += ',';
            appendDouble(out_, p.z);
            out_ += ']';
        };
        auto point = [&](std::string_view key, engine::Point3 p, engine::Point3 usual) {
            if (p == usual) return;
            out_ += ",\"";
            out_ += key;
            out_ += "\":";
            xyz(p);
        };
        // An empty list is left out entirely, so a missing key means an empty list.
        auto numbers = [&](std::string_view key, const std::vector<double>& list) {
            if (list.empty()) return;
            out_ += ",\"";
            out_ += key;
            out_ += "\":[";
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) out_ += ',';
                appendDouble(out_, list[i]);
            }
            out_ += ']';
        };
        number("radius", c.radius, plain.radius);
        point("normal", c.normal, plain.normal);
        point("major", c.major, plain.major);
        number("ratio", c.ratio, plain.ratio);
        number("start", c.start, plain.start);
        number("end", c.end, plain.end);
        if (c.closed) out_ += ",\"closed\":true";
        // A spline always states its degree, even the default one; its flags appear only when they
        // are not 0.
        if (c.kind == CurveKind::Spline) {
            out_ += ",\"degree\":";
            appendInt(out_, c.degree);
            if (c.splineFlags != 0) {
                out_ += ",\"flags\":";
                appendInt(out_, c.splineFlags);
            }
        }
        numbers("knots", c.knots);
        numbers("weights", c.weights);
        if (!c.fit.empty()) {
            out_ += ",\"fit\":[";
            for (std::size_t i = 0; i < c.fit.size(); ++i) {
                if (i > 0) out_ += ',';
                xyz(c.fit[i]);
            }
            out_ += ']';
        }
        point("startTangent", c.startTangent, plain.startTangent);
        point("endTangent", c.endTangent, plain.endTangent);
        numbers("bulges", c.bulges);
        numbers("widths", c.widths);
        // A curve of kind Fill may hold no fill, and then only the curve's own values are written.
        // The two lambdas are handed on, which is why fill() is a template; it comes back to
        // curveFields() for each boundary edge.
        if (c.kind == CurveKind::Fill && c.fill.fill) fill(*c.fill.fill, xyz, numbers);
    }

    // A fill's values; each boundary edge as a curve with the count of vertices it takes.
    template <class Xyz, class Numbers>
    void fill(const engine::Fill& f, const Xyz& xyz, const Numbers& numbers) {
        // Follows the order of FillKind, as the curve names follow CurveKind.
        static constexpr std::string_view kKinds[] = {"hatch", "wipeout", "image"};
        static const engine::Fill plain;
        out_ += ",\"fill\":{\"kind\":\"";
        out_ += kKinds[static_cast<std::size_t>(f.kind)];
        out_ += "\",\"solid\":";
        out_ += f.solid ? "true" : "false";
        out_ += ",\"pattern\":";
        appendString(out_, f.pattern);
        // Five numbers told apart by position; whole numbers and the yes/no value, as 1 or 0,
        // become doubles to fit one list. As the list is never empty, it is always written.
        numbers("values", std::vector<double>{f.patternAngle, f.patternScale, double(f.patternType),
                                              f.patternDouble ? 1.0 : 0.0, double(f.islandStyle)});
        out_ += ",\"normal\":";
        xyz(f.normal);
        out_ += ",\"paths\":[";
        for (std::size_t p = 0; p < f.paths.size(); ++p) {
            if (p > 0) out_ += ',';
            out_ += "{\"flags\":";
            appendInt(out_, f.paths[p].flags);
            out_ += ",\"edges\":[";
            for (std::size_t e = 0; e < f.paths[p].edges.size(); ++e) {
                const engine::FillEdge& edge = f.paths[p].edges[e];
                out_ += e > 0 ? ",{" : "{";
                curveFields(edge.curve);
                out_ += ",\"points\":";
                // Only a count is written, not a start, so where an edge's vertices begin follows
                // from the counts before it. With edges of 4 and 4 vertices, the second begins at
                // vertex 4; the order of paths and edges must be kept.
                appendInt(out_, edge.vertices);
                if (edge.clockwise) out_ += ",\"clockwise\":true";
                out_ += '}';
            }
            out_ += "]}";
        }
        out_ += ']';
        if (!f.lines.empty()) {
            // Each: angle, base x, y, offset x, y, dashes.
            out_ += ",\"lines\":[";
            for (std::size_t i = 0; i < f.lines.size(); ++i) {
                const engine::PatternLine& l = f.lines[i];
                // Five fixed numbers, then as many dashes as there are, with no count: a line with
                // two dashes becomes seven numbers.
                std::vector<double> values{l.angle, l.base.x, l.base.y, l.offset.x, l.offset.y};
                values.insert(values.end(), l.dashes.begin(), l.dashes.end());
                if (i > 0) out_ += ',';
                out_ += '[';
                for (std::size_t k = 0; k < values.size(); ++k) {
                    if (k > 0) out_ += ',';
                    appendDouble(out_, values[k]);
                }
                out_ += ']';
            }
            out_ += ']';
        }
        // The frame and the pixel size are written for wipeouts and images, not for hatches.
        if (f.kind != engine::FillKind::Hatch) {
            out_ += ",\"origin\":";
            xyz(f.origin);
            out_ += ",\"u\":";
            xyz(f.u);
            out_ += ",\"v\":";
            xyz(f.v);
            numbers("size", std::vector<double>{f.pixelsWide, f.pixelsHigh});
        }
        if (f.file != plain.file) {
            out_ += ",\"file\":";
            appendString(out_, f.file);
        }
        out_ += '}';
    }

    // The block by name and the values that differ from a plain reference's.
    void reference(const engine::BlockReference& r) {
        static const engine::BlockReference plain;
        out_ += ",\"reference\":{\"block\":";
        // The index becomes the block's name. An index beyond the blocks gives an empty name
        // instead of a read past the end.
        appendString(out_,
                     r.block < d_.blocks().size() ? d_.blocks()[r.block].name : std::string());
        // Whole-number values such as columns and rows pass through here as doubles too. The
        // leading comma from field() is right because "block" is always written first.
        auto number = [&](std::string_view key, double v, double usual) {
            if (v == usual) return;
            field(key);
            appendDouble(out_, v);
        };
        auto point = [&](std::string_view key, engine::Point3 p, engine::Point3 usual) {
            if (p == usual) return;
            field(key);
            out_ += '[';
            appendDouble(out_, p.x);
            out_ += ',';
            appendDouble(out_, p.y);
            out_ += ',';
            appendDouble(out_, p.z);
            out_ += ']';
        };
        point("scale", r.scale, plain.scale);
        number("rotation", r.rotation, plain.rotation);
        point("normal", r.normal, plain.normal);
        number("columns", r.columns, plain.columns);
        number("rows", r.rows, plain.rows);
        number("columnSpacing", r.columnSpacing, plain.columnSpacing);
        number("rowSpacing", r.rowSpacing, plain.rowSpacing);
        out_ += '}';
    }

    // An array of objects and not one object keyed by name, so the order of the properties is
    // kept.
    void properties(const engine::PropertyList& list) {
        out_ += '[';
        bool first = true;
        for (const engine::Property& p : list.items()) {
            if (!first) out_ += ',';
            first = false;
            out_ += "{\"name\":";
            appendString(out_, p.name);
            // The quote opened here is closed by the case that names the type. A new type needs a
            // case of its own below, or the string would stay open.
            out_ += ",\"type\":\"";
            using T = engine::Value::Type;
            switch (p.value.type()) {
                case T::Empty:
                    out_ += "Empty\",\"value\":null";
                    break;
                case T::I2:
                    out_ += "I2\",\"value\":";
                    appendInt(out_, p.value.asI2());
                    break;
                case T::I4:
                    out_ += "I4\",\"value\":";
                    appendInt(out_, p.value.asI4());
                    break;
                case T::R8:
                    out_ += "R8\",\"value\":";
                    appendDouble(out_, p.value.asR8());
                    break;
                case T::String:
                    out_ += "String\",\"value\":";
                    appendString(out_, p.value.asString());
                    break;
                case T::Boolean:
                    out_ += "Boolean\",\"value\":";
                    out_ += p.value.asBool() ? "true" : "false";
                    break;
            }
            out_ += '}';
        }
        out_ += ']';
    }

    // Neither the drawing nor the sink is owned or copied; both must outlive the Writer, and the
    // drawing must not change between the counting and the writing.
    const engine::Drawing& d_;
    const TextSink& sink_;
    std::string out_;  // what is not yet handed to the sink
};

}  // namespace

std::string writeDrawing(const engine::Drawing& drawing) {
    std::string text;
    // The lambda becomes a temporary TextSink that lives until the call returns, as long as the
    // Writer refers to it.
    writeDrawing(drawing, [&](std::string_view piece) { text += piece; });
    return text;
}

// Nothing is caught here: if the sink throws, the writing ends there, with the earlier pieces
// already handed over.
void writeDrawing(const engine::Drawing& drawing, const TextSink& sink) {
    Writer(drawing, sink).run();
}

void writeDrawingFile(const engine::Drawing& drawing, const std::string& path) {
    try {
        safewrite::AtomicFile file(path);
        writeDrawing(drawing, [&](std::string_view piece) { file.write(piece); });
        // Reached only when every piece has been written; an exception before it leaves the block
        // without a commit.
        file.commit();
    } catch (const safewrite::Error& e) {
        // Only the file library's own error is turned into a FileError, with its message kept;
        // other exceptions pass through unchanged.
        throw FileError(e.what());
    }
}

}  // namespace quillex::file
