// Writing a drawing as R12 DXF: the oldest version every DXF reader takes, and one that needs
// no handles or object tables. Groups become inserts of blocks (their own block when they are
// not an insert of one of the drawing's blocks); what DXF has no field for travels as extended
// data.

#include <charconv>
#include <cmath>
#include <numbers>
#include <set>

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
    explicit Writer(const engine::Drawing& drawing) : d_(drawing) {}

    std::string run() {
        const auto blocks = d_.blocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::string body;
            for (Index g : d_.children(Container::block(static_cast<Index>(b)))) entity(body, g);
            block(blocks[b].name, 0, body);
        }
        std::string entities;
        for (Index g : d_.children(Container::topLevel())) entity(entities, g);

        std::string out;
        out.reserve(blocks_.size() + entities.size() + 4096);
        header(out);
        tables(out);
        section(out, "BLOCKS");
        out += blocks_;
        pair(out, 0, "ENDSEC");
        section(out, "ENTITIES");
        out += entities;
        pair(out, 0, "ENDSEC");
        pair(out, 0, "EOF");
        return out;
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

    void tables(std::string& out) const {
        section(out, "TABLES");
        table(out, "LTYPE", 1);
        pair(out, 0, "LTYPE");
        pair(out, 2, "CONTINUOUS");
        integer(out, 70, 0);
        pair(out, 3, "Solid line");
        integer(out, 72, 65);
        integer(out, 73, 0);
        real(out, 40, 0);
        pair(out, 0, "ENDTAB");

        table(out, "LAYER", static_cast<int>(layers_.size()));
        for (const std::string& name : layers_) {
            pair(out, 0, "LAYER");
            text(out, 2, name);
            integer(out, 70, 0);
            integer(out, 62, 7);
            pair(out, 6, "CONTINUOUS");
        }
        pair(out, 0, "ENDTAB");

        table(out, "STYLE", 1);
        pair(out, 0, "STYLE");
        pair(out, 2, "STANDARD");
        integer(out, 70, 0);
        real(out, 40, 0);
        real(out, 41, 1);
        real(out, 50, 0);
        integer(out, 71, 0);
        real(out, 42, 2.5);
        pair(out, 3, "txt");
        pair(out, 4, "");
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
        pair(blocks_, 0, "BLOCK");
        pair(blocks_, 8, "0");
        text(blocks_, 2, name);
        integer(blocks_, 70, flags);
        point(blocks_, 10, {});
        text(blocks_, 3, name);
        pair(blocks_, 1, "");
        blocks_ += body;
        pair(blocks_, 0, "ENDBLK");
        pair(blocks_, 8, "0");
    }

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
        const engine::GraphicExtra* x = d_.extra(g);
        if (x) {
            for (const engine::Property& p : x->properties.items()) {
                const std::string_view n = p.name;
                // Values a reader would not give back as this property (layer "0", colour by
                // layer) stay in the extended data.
                if (n == prop::kLayer && p.value.type() == Value::Type::String &&
                    !p.value.asString().empty() && p.value.asString() != "0") {
                    c.layer = p.value.asString();
                    continue;
                }
                if (n == prop::kColor && p.value.type() == Value::Type::I2 && p.value.asI2() >= 0 &&
                    p.value.asI2() < 256) {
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
        layers_.insert(c.layer);
        return c;
    }

    static void start(std::string& out, std::string_view kind, const Common& c) {
        pair(out, 0, kind);
        text(out, 8, c.layer);
        if (c.color != 256) integer(out, 62, c.color);
        if (c.paper) integer(out, 67, 1);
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

    void entity(std::string& out, Index g) {
        const engine::GraphicRecord& r = d_.record(g);
        if (!live(r)) return;
        const bool hasChildren = !d_.children(Container::graphic(g)).empty();
        const std::string_view type = d_.typeName(g);
        if (!hasChildren && type == "TEXT" && r.vertexCount == 1) return textEntity(out, g);
        if (!hasChildren && type == "GRAPHIC" && r.vertexCount > 0) return shape(out, g);
        group(out, g);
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

    // An insert of one of the drawing's blocks keeps that block; any other group gets a block
    // of its own.
    void group(std::string& out, Index g) {
        const engine::GraphicExtra* x = d_.extra(g);
        const engine::Property* named = x ? x->properties.get(prop::kBlock) : nullptr;
        const bool isInsert = named && named->value.type() == Value::Type::String &&
                              d_.findBlock(named->value.asString()) != engine::kNone;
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
        std::string name;
        if (isInsert) {
            name = named->value.asString();
        } else {
            name = "*U" + std::to_string(++anonymous_);
            std::string body;
            for (Index child : d_.children(Container::graphic(g))) entity(body, child);
            block(name, 1, body);
        }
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
    std::string blocks_;
    std::set<std::string> layers_{"0"};
    int anonymous_ = 0;
};

}  // namespace
}  // namespace dxf

std::string writeDxf(const engine::Drawing& drawing) {
    return dxf::Writer(drawing).run();
}

void writeDxfFile(const engine::Drawing& drawing, const std::string& path) {
    std::string text;
    try {
        text = writeDxf(drawing);
    } catch (const FileError& e) {
        throw FileError("cannot write \"" + path + "\": " + e.what());
    }
    try {
        safewrite::writeFile(path, text);
    } catch (const safewrite::Error& e) {
        throw FileError(e.what());
    }
}

}  // namespace quillex::file
