// Reading DXF: sections in order, entities streamed into the drawing as they are read; block
// definitions are kept until their section ends, since blocks may insert blocks defined later.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "entity.h"
#include "fills.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"
#include "quillex/file/dxf.h"
#include "text.h"
#include "tokens.h"
#include "xdata.h"

namespace quillex::file {

namespace dxf {
namespace {

using engine::Container;
using engine::cross;
using engine::Index;
using engine::unit;
using engine::Value;

// For the angles of arcs, texts and inserts, which come in degrees. Ellipse parameters are radians
// already and do not use it.
constexpr double kDegree = std::numbers::pi / 180;

// Changes ASCII letters only. Other bytes stay as they are, so block names that differ in the case
// of an accented letter remain different keys.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

struct BlockDef {
    std::string name;  // decoded, as the file spells it
    Point3 base;
    int flags = 0;
    std::int64_t line = 0;
    std::vector<Entity> entities;
    Index made = engine::kNone;  // the drawing's block, once made
    bool expanding = false;
    std::int64_t size = -1;  // graphics and vertices one insert makes, once known
    // Known while the blocks are read, so that a file is refused before all of them are held:
    // the levels of inserts nested in the block along the blocks defined so far (which grows
    // as more come, whichever order they come in); the graphics and vertices one insert makes
    // along blocks defined before it (a path in the order of the file never comes back to a
    // block, and the reading would meet all of it).
    int levels = 0;
    bool raising = false;  // its levels are being handed up to the blocks that insert it
    std::int64_t sizeBefore = 0;
    // The blocks defined so far that insert it.
    std::vector<BlockDef*> parents;
};

// What the extended data of one entity says.
struct Extra {
    std::vector<engine::Property> properties;
    std::string type, regen;
    bool cosmetic = false;
    std::vector<std::uint8_t> vertexFlags;
    std::vector<Point3> vertices;
    bool hasRotation = false;
    double rotation = 0;
    // What R12 has no group for.
    std::int32_t trueColor = -1;
    std::optional<int> lineweight;
    std::optional<double> linetypeScale;
    bool invisible = false;
    bool noPlot = false;
    bool hasAngles = false;
    double angles[2] = {0, 0};
};

// The whole string has to be a number apart from spaces around it: " 12 " passes, "12x" does not.
// v may have been written even when the result is false.
bool number(std::string_view s, double& v) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Reads what the writer put in; anything it does not recognise ends the reading quietly (the
// data was written by someone else, or damaged, and is not worth refusing the file for).
Extra readExtra(const std::vector<XItem>& items) {
    Extra x;
    std::size_t i = 0;
    auto text = [&](std::string& out) {
        if (i >= items.size() || items[i].code != 1000) return false;
        out = decodeString(items[i++].value);
        return true;
    };
    auto real = [&](int code, double& out) {
        if (i >= items.size() || items[i].code != code || !number(items[i].value, out))
            return false;
        ++i;
        return true;
    };
    auto count = [&](std::size_t most, std::size_t& n) {
        double v = 0;
        if (!real(1071, v) || !(v >= 0) || v > static_cast<double>(most)) return false;
        n = static_cast<std::size_t>(v);
        return true;
    };
    while (i < items.size()) {
        std::string key;
        if (!text(key)) break;
        if (key == xdata::kProperty) {
            std::string name, type;
            if (!text(name) || !text(type)) break;
            double v = 0;
            Value value;
            if (type == "Empty") {
            } else if (type == "I2" && real(1070, v) && v >= INT16_MIN && v <= INT16_MAX) {
                value = Value::i2(static_cast<std::int16_t>(v));
            } else if (type == "I4" && real(1071, v) && v >= INT32_MIN && v <= INT32_MAX) {
                value = Value::i4(static_cast<std::int32_t>(v));
            } else if (type == "R8" && real(1040, v)) {
                value = Value::r8(v);
            } else if (type == "Boolean" && real(1070, v)) {
                value = Value::boolean(v != 0);
            } else if (std::string s; type == "String" && text(s)) {
                value = Value::string(std::move(s));
            } else {
                break;
            }
            x.properties.push_back({std::move(name), std::move(value)});
        } else if (key == xdata::kType) {
            if (!text(x.type)) break;
        } else if (key == xdata::kRegen) {
            if (!text(x.regen)) break;
        } else if (key == xdata::kCosmetic) {
            x.cosmetic = true;
        } else if (key == xdata::kRotation) {
            if (!real(1040, x.rotation)) break;
            x.hasRotation = true;
        } else if (key == xdata::kTrueColor) {
            double v = 0;
            if (!real(1071, v) || !(v >= 0 && v <= 0xFFFFFF)) break;
            x.trueColor = static_cast<std::int32_t>(v);
        } else if (key == xdata::kLineweight) {
            double v = 0;
            if (!real(1070, v) || !engine::lineweight::valid(static_cast<int>(v))) break;
            x.lineweight = static_cast<int>(v);
        } else if (key == xdata::kLinetypeScale) {
            double v = 0;
            if (!real(1040, v)) break;
            x.linetypeScale = v;
        } else if (key == xdata::kInvisible) {
            x.invisible = true;
        } else if (key == xdata::kNoPlot) {
            x.noPlot = true;
        } else if (key == xdata::kAngles) {
            if (!real(1040, x.angles[0]) || !real(1040, x.angles[1])) break;
            x.hasAngles = true;
        } else if (key == xdata::kVertexFlags) {
            std::size_t n = 0;
            if (!count(items.size() - i, n)) break;
            for (std::size_t k = 0; k < n; ++k) {
                double v = 0;
                if (!real(1070, v)) return x;
                x.vertexFlags.push_back(static_cast<std::uint8_t>(static_cast<int>(v) & 0xFF));
            }
        } else if (key == xdata::kVertices) {
            std::size_t n = 0;
            if (!count(items.size() - i, n)) break;
            for (std::size_t k = 0; k < n; ++k) {
                Point3 p;
                if (!real(1010, p.x) || !real(1020, p.y) || !real(1030, p.z)) return x;
                x.vertices.push_back(p);
            }
        } else {
            break;
        }
    }
    return x;
}

class Reader {
  public:
    Reader(ByteSource& source, std::string_view name, engine::Drawing& drawing,
           const ReadOptions& options)
        : source_(source), t_(source, options), name_(name), d_(drawing), options_(options) {}

    DxfReport run() {
        // Room for what a file of this size holds when it is all lines (the room is address
        // space; only what is used is touched).
        if (const std::int64_t bytes = source_.total(); bytes > (std::int64_t{1} << 20))
            d_.reserve(static_cast<std::size_t>(bytes / 80), static_cast<std::size_t>(bytes / 40));
        if (!next()) t_.fault("the file is empty: it is no DXF drawing");
        std::string previous;  // section
        for (;;) {
            // dxflib ends the header after its first variables and writes the others after
            // the end marker.
            if (t_.code() == 9 && previous == "HEADER") {
                header();
                if (atZero("ENDSEC") && !next()) truncated();
                continue;
            }
            if (t_.code() != 0) expected("0/SECTION");
            if (t_.value() == "EOF") break;
            if (t_.value() != "SECTION") expected("0/SECTION or 0/EOF");
            advance();
            if (t_.code() != 2) expected("2/section name");
            const std::string section(t_.value());
            previous = section;
            advance();
            if (section == "HEADER")
                header();
            else if (section == "TABLES")
                tables();
            else if (section == "BLOCKS")
                blocks();
            else if (section == "ENTITIES")
                entities();
            else if (section == "OBJECTS")
                objects();
            else
                skipSection();
            if (atZero("SECTION")) continue;  // a header without its end marker
            if (!next()) truncated();
        }
        releaseBlocks();
        nameImages();
        makeLayouts();
        return report();
    }

  private:
    // --- pairs ------------------------------------------------------------------------------
    bool next() {
        while (t_.next())
            if (t_.code() != 999) return true;  // comments
        return false;
    }
    void advance() {
        if (!next()) truncated();
    }
    [[noreturn]] void truncated() {
        t_.fault("the file ends before its end marker (0/EOF): it may have been cut short");
    }
    [[noreturn]] void expected(std::string_view what) {
        t_.fault("expected " + std::string(what) + ", found " + std::to_string(t_.code()) + "/" +
                 std::string(t_.value().substr(0, 40)));
    }
    bool atZero(std::string_view value) const { return t_.code() == 0 && t_.value() == value; }
    // The vertices one entity may still bring, after those of the graphics made and held.
    std::size_t maxEntityVertices() const {
        return static_cast<std::size_t>(
            std::max<std::int64_t>(0, options_.limits.maxVertices - vertices_ - heldVertices_));
    }

    // Reads the entity that starts at the current 0 pair, up to the next 0 pair. Its vertices
    // are counted as they come: a polyline longer than the drawing may hold is refused before
    // it is held whole.
    void readEntity(Entity& e) {
        e.reset(t_.value());
        advance();
        while (t_.code() != 0) {
            e.take(t_);
            if (e.vertices.size() + e.fit.size() + e.pairs.size() / 2 > maxEntityVertices())
                tooMany("vertices");
            advance();
        }
        if (e.kind == Kind::Polyline || (e.kind == Kind::Insert && e.followers)) {
            // Followers until SEQEND (some writers leave it out before the next entity).
            const Kind follower = e.kind == Kind::Polyline ? Kind::Vertex : Kind::Attrib;
            while (t_.code() == 0 && kindOf(t_.value()) == follower) {
                if (e.followerList.size() >= maxEntityVertices()) tooMany("vertices");
                Entity& f = e.followerList.emplace_back();
                readEntity(f);
            }
            if (atZero("SEQEND")) {
                Entity seqend;
                readEntity(seqend);
            }
        }
    }

    // --- sections ---------------------------------------------------------------------------
    void skipSection() {
        while (!atZero("ENDSEC")) advance();
    }

    // Up to the section's end marker, or the next section when a writer left the marker out.
    void header() {
        std::string variable;
        while (!atZero("ENDSEC") && !atZero("SECTION")) {
            if (t_.code() == 9) {
                variable.assign(t_.value());
            } else if (variable == "$ACADVER" && t_.code() == 1) {
                lightPolylines_ = t_.value() > "AC1009";
            } else if (variable == "$DWGCODEPAGE" && t_.code() == 3) {
                codePage_.set(t_.value());
            } else if (variable == "$TILEMODE" && t_.code() == 70) {
                d_.properties().set("TileMode", Value::i2(t_.integer() == 0 ? 0 : 1));
            } else if (variable == "$LTSCALE" && t_.code() == 40) {
                d_.properties().set("LinetypeScale", Value::r8(t_.real()));
            } else if (variable == "$LWDISPLAY" && (t_.code() == 290 || t_.code() == 70)) {
                d_.properties().set("LineweightDisplay", Value::i2(t_.integer() == 0 ? 0 : 1));
            }
            advance();
        }
    }

    void tables() {
        Entity e;
        while (!atZero("ENDSEC")) {
            if (t_.code() != 0) expected("0/TABLE");
            readEntity(e);
            // The writer keeps the drawing's own properties on its application's entry.
            if (e.type == "APPID" && e.name == xdata::kApplication && !e.xdata.empty())
                for (engine::Property& p : readExtra(e.xdata).properties)
                    d_.properties().set(p.name, std::move(p.value));
            if (e.kind == Kind::TableEntry) tableEntry(e);
            if (e.type == "BLOCK_RECORD" && !e.handle.empty())
                blockRecords_[upper(e.handle)] = decodeString(e.name);
        }
    }

    // --- tables and styles ------------------------------------------------------------------
    void tableEntry(const Entity& e) {
        const Extra x = e.xdata.empty() ? Extra{} : readExtra(e.xdata);
        try {
            if (e.type == "LTYPE") {
                engine::Linetype t{.name = decodeString(e.name),
                                   .description = decodeString(e.text3),
                                   .pattern = e.dashes};
                for (double& dash : t.pattern)
                    if (!std::isfinite(dash)) dash = 0;
                const Index found = d_.linetypes().find(t.name);
                if (found == engine::kNone) {
                    d_.addLinetype(std::move(t));
                } else if (found >= engine::kLinetypeContinuous) {
                    t.name = d_.linetypes()[found].name;  // the fixed ones keep their spelling
                    if (found == engine::kLinetypeContinuous) t.pattern.clear();
                    d_.replaceLinetype(found, std::move(t));
                }
            } else if (e.type == "LAYER") {
                engine::Layer layer{.name = decodeString(e.name)};
                const int aci = e.color < 0 ? -e.color : e.color;
                layer.color = e.trueColor >= 0         ? engine::Color::rgb(e.trueColor)
                              : x.trueColor >= 0       ? engine::Color::rgb(x.trueColor)
                              : aci >= 1 && aci <= 255 ? engine::Color::index(aci)
                                                       : engine::Color::index(7);
                layer.on = e.color >= 0;
                layer.frozen = (e.flags & 1) != 0;
                layer.locked = (e.flags & 4) != 0;
                layer.plot = e.plot && !x.noPlot;
                const int weight = x.lineweight.value_or(e.lineweight);
                if (engine::lineweight::valid(weight) && weight >= 0)
                    layer.lineweight = static_cast<std::int16_t>(weight);
                layer.linetype = linetypeNamed(e.linetype);
                if (layer.linetype < engine::kLinetypeContinuous)
                    layer.linetype = engine::kLinetypeContinuous;
                const Index found = d_.layers().find(layer.name);
                if (found == engine::kNone) {
                    d_.addLayer(std::move(layer));
                } else {
                    layer.name = d_.layers()[found].name;
                    d_.replaceLayer(found, std::move(layer));
                }
            } else if (e.type == "STYLE" && !(e.flags & 1)) {  // 1: a shape file, not a style
                engine::TextStyle style{
                    .name = decodeString(e.name),
                    .font = decodeString(e.text3),
                    .bigFont = decodeString(e.text4),
                    .height = std::isfinite(e.height) ? e.height : 0,
                    .widthFactor =
                        e.widthFactor > 0 && std::isfinite(e.widthFactor) ? e.widthFactor : 1,
                    .oblique = std::isfinite(e.oblique) ? e.oblique : 0};
                const Index found = d_.textStyles().find(style.name);
                if (found == engine::kNone) {
                    d_.addTextStyle(std::move(style));
                } else {
                    style.name = d_.textStyles()[found].name;
                    d_.replaceTextStyle(found, std::move(style));
                }
            }
        } catch (const engine::EngineError&) {
            ++skipped_[e.type + " with an unusable name"];
        }
    }

    // The linetype of that name, added when the tables lack it; by layer for none.
    Index linetypeNamed(std::string_view raw) {
        if (raw.empty()) return engine::kLinetypeByLayer;
        const std::string name = decodeString(raw);
        const Index found = d_.linetypes().find(name);
        return found != engine::kNone ? found : d_.addLinetype(engine::Linetype{.name = name});
    }

    Index layerNamed(std::string_view raw) {
        if (raw == "0") return 0;
        std::string name = decodeString(raw);
        if (name.empty()) return 0;
        const Index found = d_.layers().find(name);
        return found != engine::kNone ? found : d_.addLayer(engine::Layer{.name = std::move(name)});
    }

    // The style of an entity's graphic. Entities in a row mostly share one: the last is kept.
    std::uint32_t styleOf(const Entity& e, const Extra& x) {
        const bool xplain = x.trueColor < 0 && !x.lineweight && !x.linetypeScale && !x.invisible;
        if (xplain && e.layer == "0" && e.color == 256 && e.trueColor < 0 && e.linetype.empty() &&
            e.linetypeScale == 1 && e.lineweight == -1 && !e.invisible)
            return 0;
        if (xplain && last_.valid && last_.layer == e.layer && last_.color == e.color &&
            last_.trueColor == e.trueColor && last_.linetype == e.linetype &&
            last_.linetypeScale == e.linetypeScale && last_.lineweight == e.lineweight &&
            last_.invisible == e.invisible)
            return last_.style;
        engine::GraphicStyle s;
        s.layer = layerNamed(e.layer);
        const std::int32_t rgb = e.trueColor >= 0 ? e.trueColor : x.trueColor;
        const int aci = e.color < 0 ? -e.color : e.color;
        s.color = rgb >= 0                 ? engine::Color::rgb(static_cast<std::uint32_t>(rgb))
                  : e.color == 0           ? engine::Color::byBlock()
                  : aci >= 1 && aci <= 255 ? engine::Color::index(aci)
                                           : engine::Color::byLayer();
        const std::string upperType = upper(e.linetype);
        s.linetype = upperType == "BYLAYER"   ? engine::kLinetypeByLayer
                     : upperType == "BYBLOCK" ? engine::kLinetypeByBlock
                                              : linetypeNamed(e.linetype);
        const double scale = x.linetypeScale.value_or(e.linetypeScale);
        if (std::isfinite(scale) && scale > 0) s.linetypeScale = scale;
        const int weight = x.lineweight.value_or(e.lineweight);
        if (engine::lineweight::valid(weight)) s.lineweight = static_cast<std::int16_t>(weight);
        s.visible = !e.invisible && !x.invisible;
        const std::uint32_t style = d_.internStyle(s);
        if (xplain) {
            last_.valid = true;
            last_.layer = e.layer;
            last_.color = e.color;
            last_.trueColor = e.trueColor;
            last_.linetype = e.linetype;
            last_.linetypeScale = e.linetypeScale;
            last_.lineweight = e.lineweight;
            last_.invisible = e.invisible;
            last_.style = style;
        }
        return style;
    }

    void blocks() {
        while (!atZero("ENDSEC")) {
            if (!atZero("BLOCK")) expected("0/BLOCK");
            BlockDef def;
            def.line = t_.line();
            Entity head;
            readEntity(head);
            def.name = decodeString(head.name);
            def.base = head.p0;
            def.flags = head.flags;
            while (!atZero("ENDBLK")) {
                if (t_.code() != 0 || atZero("ENDSEC")) expected("0/ENDBLK");
                Entity& e = def.entities.emplace_back();
                readEntity(e);
                if (!counted(e)) {
                    def.entities.pop_back();
                    continue;
                }
                // What the blocks hold counts before it is made into graphics.
                countHeld(e);
            }
            Entity end;
            readEntity(end);
            std::string key = upper(def.name);
            if (blocks_.contains(key)) {
                ++skipped_["BLOCK defined twice"];
                continue;
            }
            order_.push_back(key);
            BlockDef& stored = blocks_.emplace(key, std::move(def)).first->second;
            budgetWhileReading(key, stored);
        }
        awaited_.clear();
        makeBlocks();
    }

    // --- budgets while the blocks are read ----------------------------------------------------
    void budgetWhileReading(const std::string& key, BlockDef& def) {
        for (const Entity& e : def.entities) {
            if (e.kind != Kind::Insert) {
                def.sizeBefore = std::min(kMost, def.sizeBefore + itemsOf(e));
                continue;
            }
            std::string child = upper(decodeString(e.name));
            const std::int64_t cells = cellsOf(e);
            // A block inserted into itself makes nothing, nor does one never defined.
            const auto found = child == key ? blocks_.end() : blocks_.find(child);
            if (found == blocks_.end()) {
                if (child != key) awaited_[std::move(child)].push_back(&def);
                continue;
            }
            BlockDef& inner = found->second;
            def.levels = std::max(def.levels, inner.levels + 1);
            inner.parents.push_back(&def);
            def.sizeBefore = std::min(
                kMost, def.sizeBefore + (1 + inner.sizeBefore) *
                                            std::min(cells, kMost / (1 + inner.sizeBefore)));
        }
        checkLevels(def, def.levels);
        if (madeWhole(def)) checkBudget(def.sizeBefore);
        if (const auto waiting = awaited_.find(key); waiting != awaited_.end()) {
            def.parents.insert(def.parents.end(), waiting->second.begin(), waiting->second.end());
            awaited_.erase(waiting);
        }
        def.raising = true;
        for (BlockDef* parent : def.parents) raiseLevels(*parent, def.levels + 1);
        def.raising = false;
    }

    // Whether makeBlocks makes the block's graphics whether or not anything inserts it.
    static bool madeWhole(const BlockDef& def) {
        if (isModel(def.name) || isLayout(def.name)) return true;
        return !(def.flags & 4) && !def.name.empty() && !copiedIn(def);
    }

    // A block holds at least one more level than a block it inserts; the levels go up the
    // blocks that insert it, each block raised at most maxNesting times before the file is
    // refused, whatever order the blocks come in (a chain defined in pairs the other way round
    // is refused after maxNesting blocks, not at the section's end). A path never comes back
    // to a block it is raising: blocks that insert each other make nothing of the second turn.
    void raiseLevels(BlockDef& def, int levels) {
        if (def.raising || levels <= def.levels) return;
        def.levels = levels;
        checkLevels(def, levels);
        def.raising = true;
        for (BlockDef* parent : def.parents) raiseLevels(*parent, levels + 1);
        def.raising = false;
    }

    // The reading refuses inserts nested maxNesting deep, counting from a block's own graphics
    // (a layout's are the drawing's, one level less).
    void checkLevels(const BlockDef& def, int levels) {
        if (!madeWhole(def)) return;
        const bool drawingsOwn = isLayout(def.name) || isModel(def.name);
        if (levels >= options_.limits.maxNesting + (drawingsOwn ? 1 : 0)) nestedTooDeep();
    }
    [[noreturn]] void nestedTooDeep() {
        t_.fault("blocks are nested more than " + std::to_string(options_.limits.maxNesting) +
                 " deep");
    }

    static std::int64_t cellsOf(const Entity& e) {
        return std::int64_t{std::max(1, e.columns)} * std::int64_t{std::max(1, e.rows)};
    }
    static std::int64_t itemsOf(const Entity& e) {
        return 1 + static_cast<std::int64_t>(e.vertices.size() + e.followerList.size());
    }
    static constexpr std::int64_t kMost = std::int64_t{1} << 50;

    // Whether inserts of the block are read as groups holding a copy of it, as the writer
    // writes groups: anonymous "*U" blocks. Inserts of any other block are references to it.
    static bool copiedIn(const BlockDef& def) { return startsWithNoCase(def.name, "*U"); }

    // The drawing's blocks, and the layouts' graphics kept as blocks. Every block is made
    // before any is filled, so that references find the blocks defined after them.
    void makeBlocks() {
        std::size_t made = 0;
        for (const std::string& key : order_) {
            if ((++made & 0xFF) == 0) t_.tellProgress();
            BlockDef& def = blocks_.at(key);
            if (isModel(def.name) || isLayout(def.name) || (def.flags & 4) || copiedIn(def) ||
                def.name.empty())
                continue;
            try {
                def.made = d_.addEmptyBlock(def.name);
            } catch (const engine::EngineError&) {
                ++skipped_["BLOCK with an unusable name"];
            }
        }
        for (const std::string& key : order_) {
            BlockDef& def = blocks_.at(key);
            if (def.entities.empty() && isLayout(def.name)) continue;
            if (isModel(def.name)) {
                for (const Entity& e : def.entities) emit(e, Container::topLevel(), {}, 0, nullptr);
            } else if (isLayout(def.name)) {
                const std::string layout =
                    def.name.front() == '$' ? std::string(prop::kActiveLayout) : def.name;
                for (const Entity& e : def.entities) emit(e, Container::topLevel(), {}, 0, &layout);
            } else if (def.flags & 4) {
                ++skipped_["external reference"];
            } else if (def.made != engine::kNone) {
                const Index b = def.made;
                checkBudget(expansion(def));
                def.expanding = true;
                const Xform base = Xform::translate({-def.base.x, -def.base.y, -def.base.z});
                for (const Entity& e : def.entities) emit(e, Container::block(b), base, 1, nullptr);
                def.expanding = false;
            }
        }
    }

    // The definitions, made into the drawing's blocks, are freed here with progress told: a
    // million of them take half a second, which the destructor would spend without a word.
    void releaseBlocks() {
        awaited_.clear();
        std::size_t freed = 0;
        for (auto it = blocks_.begin(); it != blocks_.end(); it = blocks_.erase(it))
            if ((++freed & 0xFF) == 0) t_.tellProgress();
    }

    static bool isModel(std::string_view name) {
        return startsWithNoCase(name, "*Model_Space") || startsWithNoCase(name, "$Model_Space");
    }
    static bool isLayout(std::string_view name) {
        return startsWithNoCase(name, "*Paper_Space") || startsWithNoCase(name, "$Paper_Space");
    }

    void entities() {
        // Reused for the whole section, so that its lists need not be allocated again for each
        // entity. emit() must therefore keep no reference to it.
        Entity e;
        const std::string activeLayout(prop::kActiveLayout);
        while (!atZero("ENDSEC")) {
            if (t_.code() != 0) expected("0/entity");
            readEntity(e);
            if (!counted(e)) continue;
            emit(e, Container::topLevel(), {}, 0, e.paper ? &activeLayout : nullptr);
        }
    }

    // False for an entity the drawing cannot hold, counted for the warning.
    bool counted(const Entity& e) {
        switch (e.kind) {
            case Kind::Other:
            case Kind::Vertex:
            case Kind::Attrib:
            case Kind::Block:
            case Kind::TableEntry:
                ++skipped_[e.type];
                return false;
            case Kind::Polyline:
                if (e.flags & (16 | 64)) {
                    ++skipped_["POLYLINE mesh"];
                    return false;
                }
                return true;
            default:
                return true;
        }
    }

    // --- the model --------------------------------------------------------------------------
    void countHeld(const Entity& e) {
        ++heldGraphics_;
        heldVertices_ += itemsOf(e) - 1;
        if (heldGraphics_ > options_.limits.maxGraphics) tooMany("graphics");
        if (heldVertices_ > options_.limits.maxVertices) tooMany("vertices");
    }
    [[noreturn]] void tooMany(std::string_view what) {
        const std::int64_t limit =
            what == "graphics" ? options_.limits.maxGraphics : options_.limits.maxVertices;
        t_.fault("more than " + std::to_string(limit) + " " + std::string(what));
    }

    void countGraphic(std::size_t vertices) {
        ++graphics_;
        vertices_ += static_cast<std::int64_t>(vertices);
        if (graphics_ > options_.limits.maxGraphics) tooMany("graphics");
        if (vertices_ > options_.limits.maxVertices) tooMany("vertices");
        checkBudget(0);
    }

    // Inserts multiply what a file holds; a small file must not make a huge drawing.
    void checkBudget(std::int64_t more) {
        // The allowance grows with the file: 100,000 bytes allow 1,000,000 + 1,600,000 = 2,600,000
        // graphics and vertices.
        const std::int64_t budget = std::int64_t{1'000'000} + 16 * source_.total();
        // more is tested by itself first, so that a huge value is refused before it enters the
        // sum.
        if (more > budget || graphics_ + vertices_ + more > budget)
            t_.fault("the block inserts make more than " + std::to_string(budget) +
                     " graphics and vertices from a file of this size");
    }

    // What one insert of the block makes (saturating; a block inside itself counts nothing).
    // Blocks nested deeper than the reading allows are refused here, before the stack is.
    std::int64_t expansion(BlockDef& def, int depth = 0) {
        if (def.size >= 0) return def.size;
        if (def.expanding) return 0;
        if (depth > options_.limits.maxNesting) nestedTooDeep();
        def.expanding = true;
        std::int64_t total = 0;
        for (const Entity& e : def.entities) {
            std::int64_t n = itemsOf(e);
            if (e.kind == Kind::Insert) {
                auto found = blocks_.find(upper(decodeString(e.name)));
                const std::int64_t inner =
                    found == blocks_.end() ? 0 : expansion(found->second, depth + 1);
                n = std::min(kMost, (1 + inner) * std::min(cellsOf(e), kMost / (1 + inner)));
            }
            total = std::min(kMost, total + n);
        }
        def.expanding = false;
        def.size = total;
        return total;
    }

    Index newGraphic(Container where, const Extra& x, std::string_view type = "GRAPHIC") {
        // A type stored in the extended data wins over the default one.
        return d_.addGraphic(where, x.type.empty() ? type : std::string_view(x.type));
    }

    void properties(Index g, const Entity& e, const Extra& x, const std::string* layout) {
        if (const std::uint32_t style = styleOf(e, x); style != 0) d_.setStyleIndex(g, style);
        const bool plain = !layout && x.properties.empty() && x.regen.empty() && !x.cosmetic;
        if (plain) return;
        engine::PropertyList& list = d_.graphicProperties(g);
        // The extended data's properties in their order; the layout where it has none.
        for (const engine::Property& p : x.properties) list.set(p.name, p.value);
        if (layout && !list.get(prop::kLayout)) list.set(prop::kLayout, Value::string(*layout));
        if (!x.regen.empty()) d_.ensureExtra(g).regenMethod = x.regen;
        if (x.cosmetic) d_.setCosmetic(g, true);
    }

    void polyline(const Entity& e, Container where, const std::vector<Point3>& points,
                  const Extra& x, const std::string* layout) {
        countGraphic(points.size());
        const Index g = newGraphic(where, x);
        d_.reserveVertices(g, static_cast<std::uint32_t>(points.size()));
        // Flags are matched to points by position, so they are used only when the counts agree.
        // Five points with four flags all get the default.
        const bool flagged = x.vertexFlags.size() == points.size();
        for (std::size_t i = 0; i < points.size(); ++i)
            d_.addVertex(g, points[i], flagged ? x.vertexFlags[i] : engine::vertexflag::kDefault);
        properties(g, e, x, layout);
    }

    void emit(const Entity& e, Container where, const Xform& T, int depth,
              const std::string* layout) {
        static const Extra kNoExtra;
        std::optional<Extra> parsed;
        if (!e.xdata.empty()) parsed = readExtra(e.xdata);
        const Extra& x = parsed ? *parsed : kNoExtra;
        // Lines and points are given in world coordinates: no object coordinates to map.
        const bool world = e.kind == Kind::Line || e.kind == Kind::Point;
        const Xform O = world ? Xform{} : Xform::ocs(e.extrusion);
        const Xform TO = world ? Xform{} : T * O;
        std::vector<Point3>& pts = points_;
        pts.clear();
        switch (e.kind) {
            case Kind::Line:
                if (x.type.empty() && x.vertexFlags.empty()) {
                    countGraphic(2);
                    const Index g = d_.addLine(where, T.apply(e.p0), T.apply(e.p1));
                    properties(g, e, x, layout);
                    return;
                }
                pts = {T.apply(e.p0), T.apply(e.p1)};
                break;
            case Kind::Point:
                pts = {T.apply(e.p0)};
                break;
            case Kind::Solid:
            case Kind::Face:
                corners(e, where, T, TO, x, layout);
                return;
            case Kind::Circle:
            case Kind::Arc: {
                const double r = e.radius;
                if (T.plain) {
                    // As the file gives it, so that what is written back reads the same.
                    engine::Curve k;
                    k.kind =
                        e.kind == Kind::Circle ? engine::CurveKind::Circle : engine::CurveKind::Arc;
                    k.radius = r;
                    k.normal = asGiven(e.extrusion);
                    if (e.kind == Kind::Arc) {
                        k.start = x.hasAngles ? x.angles[0] : e.startAngle * kDegree;
                        k.end = x.hasAngles ? x.angles[1] : e.endAngle * kDegree;
                    }
                    const Point3 centre = O.apply(e.p0);
                    curveGraphic(e, where, std::move(k), {&centre, 1}, x, layout);
                    return;
                }
                const PlacedConic placed =
                    placeConic(TO, e.p0, {r, 0, 0}, {0, r, 0}, e.startAngle * kDegree,
                               e.endAngle * kDegree, e.kind == Kind::Circle, true);
                curveGraphic(e, where, placed.curve, {&placed.centre, 1}, x, layout);
                return;
            }
            case Kind::Ellipse:
                ellipse(e, where, T, x, layout);
                return;
            case Kind::Spline:
                spline(e, where, T, x, layout);
                return;
            case Kind::LwPolyline:
            case Kind::Polyline:
                if (polylinePoints(e, where, TO, T, x, layout, pts)) return;
                break;
            case Kind::Text:
            case Kind::MText:
                text(e, where, T, O, x, layout);
                return;
            case Kind::Insert:
            case Kind::Drawn:
                insert(e, where, T, depth, x, layout);
                return;
            case Kind::Hatch:
            case Kind::Wipeout:
            case Kind::Image:
                fill(e, where, T, x, layout);
                return;
            case Kind::Viewport:
                if (layout) viewport(e, *layout);
                return;
            case Kind::Attdef:
                attributeDefinition(e, where, T, O, x, layout);
                return;
            default:
                return;
        }
        polyline(e, where, pts, x, layout);
    }

    // A SOLID, TRACE or 3DFACE: its outline, closed, as a graphic of its kind. A SOLID's or
    // TRACE's corners come in the order 1, 2, 4, 3 round it (in object coordinates); a 3DFACE's
    // in order (in world coordinates), its invisible edges pen up.
    void corners(const Entity& e, Container where, const Xform& T, const Xform& TO, const Extra& x,
                 const std::string* layout) {
        const bool solid = e.kind == Kind::Solid;
        const Point3 c[4] = {e.p0, e.p1, solid ? e.p3 : e.p2, solid ? e.p2 : e.p3};
        countGraphic(5);
        const Index g = newGraphic(where, x,
                                   !solid              ? "3DFACE"
                                   : e.type == "TRACE" ? "TRACE"
                                                       : "SOLID");
        d_.reserveVertices(g, 5);
        const bool flagged = x.vertexFlags.size() == 5;
        for (int i = 0; i <= 4; ++i) {
            std::uint8_t flags =
                flagged ? x.vertexFlags[static_cast<std::size_t>(i)] : engine::vertexflag::kDefault;
            if (!flagged && !solid && i > 0 && (e.flags & (1 << (i - 1))))
                flags &= static_cast<std::uint8_t>(~engine::vertexflag::kPenDown);
            d_.addVertex(g, (solid ? TO : T).apply(c[i % 4]), flags);
        }
        properties(g, e, x, layout);
    }

    // A unit normal as the file gives it (normalised only when it is not one): written back,
    // it reads the same.
    static Point3 asGiven(Point3 n) {
        return std::abs(engine::length(n) - 1) <= 1e-12 ? n : unit(n);
    }

    // A curve graphic of these defining vertices (or of the exact ones the extended data has,
    // where object coordinates would not give them back to the last bit).
    Index curveGraphic(const Entity& e, Container where, engine::Curve curve,
                       std::span<const Point3> vertices, const Extra& x, const std::string* layout,
                       std::string_view type = "GRAPHIC") {
        if (x.vertices.size() == vertices.size() && !vertices.empty()) vertices = x.vertices;
        countGraphic(vertices.size());
        const Index g = newGraphic(where, x, type);
        d_.reserveVertices(g, static_cast<std::uint32_t>(vertices.size()));
        const bool flagged = x.vertexFlags.size() == vertices.size();
        for (std::size_t i = 0; i < vertices.size(); ++i)
            d_.addVertex(g, vertices[i], flagged ? x.vertexFlags[i] : engine::vertexflag::kDefault);
        d_.setCurve(g, std::move(curve));
        properties(g, e, x, layout);
        return g;
    }

    // A HATCH, WIPEOUT or IMAGE: a fill graphic of that type; an image's file is named in the
    // objects, read after the entities.
    void fill(const Entity& e, Container where, const Xform& T, const Extra& x,
              const std::string* layout) {
        ReadFill read;
        if (!readFill(e, T, read)) {
            ++skipped_[e.type + " without a usable boundary"];
            return;
        }
        engine::Curve k;
        k.kind = engine::CurveKind::Fill;
        k.normal = read.fill.normal;
        k.fill.fill = std::make_shared<const engine::Fill>(std::move(read.fill));
        const Index g = curveGraphic(e, where, std::move(k), read.vertices, x, layout, e.type);
        if (!read.imageHandle.empty()) unnamedImages_.emplace_back(g, read.imageHandle);
    }

    void objects() {
        Entity e;
        while (!atZero("ENDSEC")) {
            if (t_.code() != 0) expected("0/object");
            readEntity(e);
            if (e.kind == Kind::LayoutObject) layoutObject(e);
            if (e.kind != Kind::ImageDef) continue;
            std::string handle, file;
            for (const XItem& p : e.pairs) {
                if (p.code == 5) handle = p.value;
                if (p.code == 1) file = decodeString(p.value);
            }
            if (!handle.empty()) imageFiles_[upper(handle)] = std::move(file);
        }
    }

    // A paper-space viewport: where on the paper it lies and what of the model it shows. The
    // first of a layout (its id 1) is the paper itself.
    void viewport(const Entity& e, const std::string& layout) {
        engine::Viewport v;
        int id = 0;
        for (std::size_t i = 0; i < e.pairs.size(); ++i) {
            double value = 0;
            if (!number(e.pairs[i].value, value) || !std::isfinite(value)) continue;
            switch (e.pairs[i].code) {
                case 10:
                    v.centre.x = value;
                    break;
                case 20:
                    v.centre.y = value;
                    break;
                case 40:
                    v.width = value;
                    break;
                case 41:
                    v.height = value;
                    break;
                case 12:
                    v.viewCentre.x = value;
                    break;
                case 22:
                    v.viewCentre.y = value;
                    break;
                case 45:
                    v.viewHeight = value;
                    break;
                case 51:
                    v.twist = value * kDegree;
                    break;
                case 69:
                    id = static_cast<int>(value);
                    break;
                default:
                    break;
            }
        }
        if (id != 1) viewports_[layout].push_back(v);
    }

    // A LAYOUT object: its name and tab after its own subclass marker (the plot settings
    // before it have groups of the same codes), and its block's record.
    void layoutObject(const Entity& e) {
        LayoutObject l;
        bool own = false;
        for (const XItem& p : e.pairs) {
            if (p.code == 100) own = p.value == "AcDbLayout";
            if (!own) continue;
            double value = 0;
            if (p.code == 1) l.name = decodeString(p.value);
            if (p.code == 71 && number(p.value, value)) l.order = static_cast<int>(value);
            if (p.code == 330 && l.record.empty()) l.record = upper(p.value);
        }
        if (!l.name.empty()) layoutObjects_.push_back(std::move(l));
    }

    // The layouts that have viewports: those the objects name, else (R12) one for each block
    // with viewports. A layout of paper graphics alone is left to its graphics' property, as
    // before layouts were kept: such a drawing, written again, reads the same.
    void makeLayouts() {
        std::vector<engine::Layout> layouts;
        for (const LayoutObject& o : layoutObjects_) {
            const auto record = blockRecords_.find(o.record);
            if (record == blockRecords_.end() || record->second.empty() || isModel(record->second))
                continue;
            const std::string block =
                record->second.front() == '$' ? std::string(prop::kActiveLayout) : record->second;
            if (viewports_[block].empty()) continue;
            layouts.push_back({o.name, block, o.order, std::move(viewports_[block])});
        }
        if (layoutObjects_.empty())
            for (auto& [block, viewports] : viewports_)
                if (!viewports.empty())
                    layouts.push_back({block == prop::kActiveLayout ? "Layout1" : block, block,
                                       static_cast<int>(layouts.size()) + 1, std::move(viewports)});
        std::stable_sort(
            layouts.begin(), layouts.end(),
            [](const engine::Layout& a, const engine::Layout& b) { return a.order < b.order; });
        d_.setLayouts(std::move(layouts));
    }

    void nameImages() {
        for (const auto& [g, handle] : unnamedImages_) {
            const auto found = imageFiles_.find(upper(handle));
            const engine::Curve* k = d_.curve(g);
            if (found == imageFiles_.end() || !k || !k->fill.fill) continue;
            engine::Curve named = *k;
            auto fill = std::make_shared<engine::Fill>(*k->fill.fill);
            fill->file = found->second;
            named.fill.fill = std::move(fill);
            d_.setCurve(g, std::move(named));
        }
    }

    void ellipse(const Entity& e, Container where, const Xform& T, const Extra& x,
                 const std::string* layout) {
        const Point3 normal = asGiven(e.extrusion);
        if (T.plain) {
            engine::Curve k;
            k.kind = engine::CurveKind::Ellipse;
            k.normal = normal;
            k.major = e.p1;
            k.ratio = e.ratio;
            k.start = e.startParam;
            k.end = e.endParam;
            curveGraphic(e, where, std::move(k), {&e.p0, 1}, x, layout);
            return;
        }
        const double sweep = std::abs(e.endParam - e.startParam);
        const bool full = std::abs(sweep - 2 * std::numbers::pi) < 1e-9 || sweep == 0;
        const PlacedConic placed = placeConic(T, e.p0, e.p1, cross(normal, e.p1) * e.ratio,
                                              e.startParam, e.endParam, full, false);
        curveGraphic(e, where, placed.curve, {&placed.centre, 1}, x, layout);
    }

    void spline(const Entity& e, Container where, const Xform& T, const Extra& x,
                const std::string* layout) {
        engine::Curve k;
        k.kind = engine::CurveKind::Spline;
        k.degree = static_cast<std::uint8_t>(std::clamp(e.degree, 0, 255));
        k.splineFlags = static_cast<std::uint16_t>(e.flags & 0xFFFF);
        k.closed = (e.flags & 1) != 0;
        k.normal = T.plain ? asGiven(e.extrusion) : unit(T.vector(e.extrusion));
        k.knots = e.knots;
        k.weights = e.weights;
        k.startTangent = T.vector(e.startTangent);
        k.endTangent = T.vector(e.endTangent);
        std::vector<Point3>& vertices = points_;
        vertices.clear();
        for (const PolyVertex& v : e.vertices) vertices.push_back(T.apply(v.p));
        for (const Point3& p : e.fit) k.fit.push_back(T.apply(p));
        if (vertices.empty() || (!engine::splineUsable(k, vertices.size()) && !k.fit.empty())) {
            // Without usable control points the fit points define it: the curve through them.
            vertices = std::move(k.fit);
            k.fit.clear();
            k.knots.clear();
            k.weights.clear();
        }
        if (vertices.size() < 2) {
            ++skipped_["SPLINE without usable points"];
            return;
        }
        curveGraphic(e, where, std::move(k), vertices, x, layout);
    }

    // The points of a polyline into pts (a straight one), or a bulged one kept as a curve
    // (true).
    bool polylinePoints(const Entity& e, Container where, const Xform& TO, const Xform& T,
                        const Extra& x, const std::string* layout, std::vector<Point3>& pts) {
        std::vector<PolyVertex> lw;
        const std::vector<PolyVertex>* vs = &e.vertices;
        const bool threeD = e.kind == Kind::Polyline && (e.flags & 8);
        if (e.kind == Kind::Polyline) {
            for (const Entity& v : e.followerList)
                if (!(v.flags & 16))  // a spline frame's control point, not on the curve
                    lw.push_back(
                        {{v.p0.x, v.p0.y, threeD ? v.p0.z : e.p0.z},
                         v.bulge,
                         v.flags,
                         v.startWidth != 0 || v.endWidth != 0 ? v.startWidth : e.startWidth,
                         v.startWidth != 0 || v.endWidth != 0 ? v.endWidth : e.endWidth});
            vs = &lw;
        }
        const std::size_t n = vs->size();
        if (n == 0) return false;
        const double z = e.kind == Kind::LwPolyline ? e.elevation : e.p0.z;
        auto at = [&](std::size_t i) {
            Point3 p = (*vs)[i].p;
            if (!threeD) p.z = z;
            return p;
        };
        const bool closed = (e.flags & 1) != 0 && n > 1;
        const double constantWidth = e.kind == Kind::LwPolyline ? e.constantWidth : 0;
        bool bulged = false, wide = constantWidth != 0;
        for (const PolyVertex& v : *vs) {
            bulged = bulged || (v.bulge != 0 && std::isfinite(v.bulge));
            wide = wide || v.startWidth != 0 || v.endWidth != 0;
        }
        // R12 has no LWPOLYLINE: its 2D polylines are written back as that, later files' as
        // they were. A polyline of one segment or none is kept as one, not as a line or point.
        const bool heavy = lightPolylines_ && e.kind == Kind::Polyline && !threeD;
        if (threeD || (!bulged && !wide && !heavy && n > 2)) {
            for (std::size_t i = 0; i < n; ++i) pts.push_back(at(i));
            if (closed) pts.push_back(at(0));
            const Xform& map = threeD ? T : TO;
            for (Point3& p : pts) p = map.apply(p);
            return false;
        }
        engine::Curve k;
        k.kind = engine::CurveKind::Polyline;
        k.closed = closed;
        if (heavy) k.splineFlags = engine::kPolylineEntity;
        if (bulged)
            for (const PolyVertex& v : *vs)
                k.bulges.push_back(std::isfinite(v.bulge) ? v.bulge : 0);
        double scale = 1;
        if (!keepsShapes(TO, scale)) {
            // Squeezed by an insert, its arcs are arcs no longer: kept as chords, as before.
            std::vector<Point3> own;
            for (std::size_t i = 0; i < n; ++i) own.push_back(at(i));
            engine::tessellate(k, own, kCurveTolerance * engine::curveSize(k, own), pts);
            for (Point3& p : pts) p = TO.apply(p);
            return false;
        }
        if (wide)
            for (const PolyVertex& v : *vs) {
                const bool own = v.startWidth != 0 || v.endWidth != 0;
                k.widths.push_back((own ? v.startWidth : constantWidth) * scale);
                k.widths.push_back((own ? v.endWidth : constantWidth) * scale);
            }
        k.normal = T.plain ? asGiven(e.extrusion)
                           : unit(cross(TO.vector({1, 0, 0}), TO.vector({0, 1, 0})));
        std::vector<Point3>& vertices = pts;
        for (std::size_t i = 0; i < n; ++i) vertices.push_back(TO.apply(at(i)));
        curveGraphic(e, where, std::move(k), vertices, x, layout);
        return true;
    }

    void text(const Entity& e, Container where, const Xform& T, const Xform& O, const Extra& x,
              const std::string* layout) {
        const bool paragraphs = e.kind == Kind::MText;
        engine::TextFormat format;
        std::string content =
            paragraphs ? decodeSigns(decodeString(e.text3 + e.text)) : std::string();
        std::string s = paragraphs ? mtextPlain(content) : decodeTextCodes(decodeString(e.text));
        double height = e.height;
        double angle = e.rotation * kDegree;
        // MTEXT is placed in world coordinates, its direction by a vector when it has one.
        const Xform& place = paragraphs ? T : T * O;
        if (paragraphs && e.hasP1 && (e.p1.x != 0 || e.p1.y != 0))
            angle = std::atan2(e.p1.y, e.p1.x);
        Point3 at = e.p0;
        if (paragraphs) {
            format.paragraphs = true;
            format.content = std::move(content);
            format.attachment = static_cast<std::uint8_t>(
                e.attachment >= 1 && e.attachment <= 9 ? e.attachment : 1);
            format.referenceWidth = positiveOr(e.referenceWidth, 0);
            format.lineSpacing = e.lineSpacing > 0 && e.lineSpacing <= 10 ? e.lineSpacing : 1;
            format.lineSpacingStyle = static_cast<std::uint8_t>(e.lineSpacingStyle == 2 ? 2 : 1);
        } else {
            format.widthFactor = positiveOr(e.widthFactor, 1);
            format.oblique = std::isfinite(e.oblique) ? e.oblique : 0;
            const bool known = e.halign >= 0 && e.halign <= 5 && e.valign >= 0 && e.valign <= 3;
            const auto align = static_cast<engine::TextAlign>(known ? e.halign : 0);
            const bool twoPoints =
                align == engine::TextAlign::Aligned || align == engine::TextAlign::Fit;
            // Justified, the text hangs on its second point (the first is where its baseline
            // happened to start); aligned or fitted, it runs from the first to the second.
            if (known && e.hasP1 && (e.halign != 0 || e.valign != 0)) {
                format.align = align;
                format.baseline = twoPoints || align == engine::TextAlign::Middle
                                      ? engine::TextBaseline::Baseline
                                      : static_cast<engine::TextBaseline>(e.valign);
                if (twoPoints)
                    format.alignPoint = place.apply(e.p1);
                else
                    at = e.p1;
            }
        }
        const Point3 position = place.apply(at);
        double rotation = angle;
        if (!place.plain) {
            const Point3 dir = place.vector({std::cos(angle), std::sin(angle), 0});
            const Point3 up = place.vector({-std::sin(angle), std::cos(angle), 0});
            rotation = std::atan2(dir.y, dir.x);
            const double along = std::hypot(dir.x, dir.y), across = std::hypot(up.x, up.y);
            height *= across;
            if (paragraphs)
                format.referenceWidth *= along;
            else if (across > 0)
                format.widthFactor *= along / across;
        }
        if (x.hasRotation) rotation = x.rotation;
        countGraphic(1);
        const Index g = d_.addText(where, std::move(s), position, height, rotation);
        if (!format.plain()) d_.setTextFormat(g, std::move(format));
        if (!x.type.empty()) d_.setType(g, x.type);
        if (!e.textStyle.empty())
            if (const Index style = d_.textStyles().find(decodeString(e.textStyle));
                style != engine::kNone)
                d_.setTextStyle(g, style);
        properties(g, e, x, layout);
    }

    static double positiveOr(double v, double otherwise) {
        return v > 0 && std::isfinite(v) ? v : otherwise;
    }

    // Whether T only moves what it maps (the base point of the block being filled), or not
    // even that: then a reference keeps its own values.
    static bool movesOnly(const Xform& T) {
        if (T.plain) return true;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (T.m[i][j] != (i == j ? 1 : 0)) return false;
        return true;
    }

    void insert(const Entity& e, Container where, const Xform& T, int depth, const Extra& x,
                const std::string* layout) {
        auto found = blocks_.find(upper(decodeString(e.name)));
        if (found == blocks_.end()) {
            ++skipped_[e.type + " of an undefined block"];
            return;
        }
        BlockDef& def = found->second;
        if (def.made != engine::kNone && movesOnly(T)) {
            reference(e, where, T, def, x, layout);
            return;
        }
        if (e.kind == Kind::Drawn) return;  // its block, when it is one the drawing has
        if (def.expanding) {
            ++skipped_["INSERT of a block into itself"];
            return;
        }
        if (depth >= options_.limits.maxNesting) nestedTooDeep();
        const bool named = !def.name.empty() && def.name.front() != '*';
        const int columns = std::max(1, e.columns), rows = std::max(1, e.rows);
        checkBudget(std::int64_t{columns} * rows * (1 + expansion(def)));
        const Xform O = Xform::ocs(e.extrusion);
        const Xform scaled =
            Xform::scaleRotate(e.scale.x, e.scale.y, e.scale.z, e.rotation * kDegree);
        const Xform rotated = Xform::scaleRotate(1, 1, 1, e.rotation * kDegree);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const Point3 offset =
                    rotated.apply({column * e.columnSpacing, row * e.rowSpacing, 0});
                const Point3 at{e.p0.x + offset.x, e.p0.y + offset.y, e.p0.z + offset.z};
                countGraphic(x.vertices.size());
                const Index g = newGraphic(where, x);
                for (std::size_t i = 0; i < x.vertices.size(); ++i)
                    d_.addVertex(
                        g, x.vertices[i],
                        i < x.vertexFlags.size() ? x.vertexFlags[i] : engine::vertexflag::kDefault);
                properties(g, e, x, layout);
                // Its place in the coordinates of what holds it (a block: from its base).
                if (named) insertProperties(g, e, T.apply(at));
                Xform map = T * O * Xform::translate(at) * scaled;
                if (def.base.x != 0 || def.base.y != 0 || def.base.z != 0) {
                    // Composed, not set: where the insert is plain, map is T with the base
                    // of the block that holds the insert, which must stay.
                    Xform base;
                    base.plain = false;
                    base.pre = {-def.base.x, -def.base.y, -def.base.z};
                    map = map * base;
                }
                def.expanding = true;
                for (const Entity& child : def.entities)
                    emit(child, Container::graphic(g), map, depth + 1, nullptr);
                def.expanding = false;
                for (const Entity& a : e.followerList) {
                    if (a.flags & 1) continue;  // an invisible attribute
                    Entity attribute = a;
                    attribute.kind = Kind::Text;
                    emit(attribute, Container::graphic(g), T, depth + 1, nullptr);
                }
            }
    }

    // A reference to the block, with its attributes as its children: what the block draws is
    // kept once, in the block.
    void reference(const Entity& e, Container where, const Xform& T, const BlockDef& def,
                   const Extra& x, const std::string* layout) {
        // Dimensions and tables draw their block where it is.
        const bool drawn = e.kind == Kind::Drawn;
        engine::BlockReference r;
        r.block = def.made;
        Point3 at;
        if (!drawn) {
            r.scale = e.scale;
            r.rotation = x.hasRotation ? x.rotation : e.rotation * kDegree;
            r.normal = asGiven(e.extrusion);
            r.columns = std::max(1, e.columns);
            r.rows = std::max(1, e.rows);
            r.columnSpacing = e.columnSpacing;
            r.rowSpacing = e.rowSpacing;
            at = Xform::ocs(e.extrusion).apply(e.p0);
        }
        // (The block's graphics were moved by its base point when it was filled.)
        at = T.apply(at);
        countGraphic(1);
        Index g = engine::kNone;
        try {
            g = d_.addReference(where, r, at, x.type.empty() ? std::string_view(e.type) : x.type);
        } catch (const engine::EngineError&) {
            ++skipped_[e.type + " with values that are not finite"];
            return;
        }
        properties(g, e, x, layout);
        for (const Entity& a : e.followerList) {
            Entity attribute = a;
            attribute.kind = Kind::Text;
            const Index before = static_cast<Index>(d_.children(Container::graphic(g)).size());
            emit(attribute, Container::graphic(g), T, 1, nullptr);
            const auto kids = d_.children(Container::graphic(g));
            if (kids.size() <= before) continue;
            const Index made = kids.back();
            d_.graphicProperties(made).set(prop::kTag, Value::string(decodeString(a.name)));
            if (a.flags & 1) {  // an invisible attribute
                engine::GraphicStyle style = d_.style(made);
                style.visible = false;
                d_.setStyle(made, style);
            }
        }
    }

    // An attribute's definition in a block: its tag, prompt and default text, not drawn where
    // the block is inserted (the inserts' attributes are).
    void attributeDefinition(const Entity& e, Container where, const Xform& T, const Xform& O,
                             const Extra& x, const std::string* layout) {
        countGraphic(1);
        const Index g = d_.addText(where, decodeTextCodes(decodeString(e.text)),
                                   (T * O).apply(e.p0), e.height, e.rotation * kDegree);
        d_.setType(g, "ATTDEF");
        properties(g, e, x, layout);
        engine::PropertyList& list = d_.graphicProperties(g);
        list.set(prop::kTag, Value::string(decodeString(e.name)));
        if (!e.text3.empty()) list.set(prop::kPrompt, Value::string(decodeString(e.text3)));
        if (e.flags != 0)
            list.set(prop::kAttributeFlags, Value::i2(static_cast<std::int16_t>(e.flags & 0x7F)));
    }

    void insertProperties(Index g, const Entity& e, Point3 at) {
        engine::PropertyList& list = d_.graphicProperties(g);
        list.set(prop::kBlock, Value::string(blocks_.at(upper(decodeString(e.name))).name));
        const struct {
            std::string_view name;
            double value, plain;
        } fields[] = {{prop::kInsertX, at.x, 0},
                      {prop::kInsertY, at.y, 0},
                      {prop::kInsertZ, at.z, 0},
                      {prop::kInsertScaleX, e.scale.x, 1},
                      {prop::kInsertScaleY, e.scale.y, 1},
                      {prop::kInsertScaleZ, e.scale.z, 1},
                      {prop::kInsertRotation, e.rotation, 0}};
        for (const auto& f : fields)
            if (f.value != f.plain) list.set(f.name, Value::r8(f.value));
    }

    // The warning stays empty when nothing was skipped, which is how readFile() knows there is
    // nothing to tell. Two HATCH and one IMAGE give "3 entities were left out" and the list "2
    // HATCH, 1 IMAGE".
    DxfReport report() const {
        DxfReport r;
        std::int64_t total = 0;
        std::string kinds;
        for (const auto& [kind, n] : skipped_) {
            total += n;
            if (!kinds.empty()) kinds += ", ";
            kinds += std::to_string(n) + " " + kind;
        }
        if (total > 0)
            r.warning = "\"" + std::string(name_) + "\": " + std::to_string(total) +
                        (total == 1 ? " entity was" : " entities were") +
                        " left out, which this drawing cannot hold: " + kinds;
        return r;
    }

    ByteSource& source_;
    Tokenizer t_;
    std::string_view name_;
    engine::Drawing& d_;
    const ReadOptions& options_;
    CodePageScope codePage_;       // the strings' code page, from the header
    bool lightPolylines_ = false;  // the file's version has LWPOLYLINE
    // The groups of the last entity whose style was found, and the style.
    struct LastStyle {
        bool valid = false;
        std::string layer, linetype;
        int color = 0, trueColor = 0, lineweight = 0;
        double linetypeScale = 0;
        bool invisible = false;
        std::uint32_t style = 0;
    } last_;
    std::unordered_map<std::string, BlockDef> blocks_;
    std::vector<std::string> order_;
    // Blocks inserted before they are defined, and the blocks that insert them.
    std::unordered_map<std::string, std::vector<BlockDef*>> awaited_;
    std::map<std::string, std::int64_t> skipped_;
    std::vector<Point3> points_;
    std::vector<std::pair<Index, std::string>> unnamedImages_;  // and their IMAGEDEF's handle
    struct LayoutObject {
        std::string name, record;
        int order = 0;
    };
    std::vector<LayoutObject> layoutObjects_;
    std::unordered_map<std::string, std::string> blockRecords_;       // handle -> block name
    std::map<std::string, std::vector<engine::Viewport>> viewports_;  // by layout block
    std::unordered_map<std::string, std::string> imageFiles_;         // IMAGEDEF handle -> file
    std::int64_t graphics_ = 0, vertices_ = 0;
    std::int64_t heldGraphics_ = 0, heldVertices_ = 0;  // in block definitions
};

}  // namespace
}  // namespace dxf

namespace {

// Turns the failures of the layers below into FileError with the file's name. Entities go into the
// drawing as they are read, and nothing is taken back here, so after a failure the drawing may be
// partly filled.
DxfReport read(dxf::ByteSource& source, std::string_view name, engine::Drawing& drawing,
               const ReadOptions& options) {
    try {
        return dxf::Reader(source, name, drawing, options).run();
    } catch (const dxf::SyntaxError& e) {
        // Line numbers are 64 bits wide but the error holds an int, so larger ones are capped at
        // INT32_MAX. The text still gives the full number.
        throw FileError("cannot read \"" + std::string(name) + "\": line " +
                            std::to_string(e.line) + ": " + e.what,
                        static_cast<int>(std::min<std::int64_t>(e.line, INT32_MAX)));
    } catch (const std::bad_alloc&) {
        throw FileError("cannot read \"" + std::string(name) + "\": not enough memory");
    } catch (const engine::EngineError& e) {
        throw FileError("cannot read \"" + std::string(name) + "\": " + e.what());
    }
}

}  // namespace

DxfReport readDxf(std::string_view bytes, std::string_view name, engine::Drawing& drawing,
                  const ReadOptions& options) {
    dxf::MemorySource source(bytes);
    dxf::CrLineEnds lines(source);
    return read(lines, name, drawing, options);
}

DxfReport readDxfFile(const std::string& path, engine::Drawing& drawing,
                      const ReadOptions& options) {
    dxf::FileSource source(path);
    if (source.total() > options.limits.maxFileBytes)
        throw FileError("cannot read \"" + path + "\": the file is larger than " +
                        std::to_string(options.limits.maxFileBytes) + " bytes");
    dxf::CrLineEnds lines(source);
    DxfReport report = read(lines, path, drawing, options);
    drawing.setPath(path);
    drawing.setTitle(std::filesystem::path(path).filename().string());
    // A drawing just opened is about to be shown and picked in.
    if (options.preparePicking) drawing.preparePicking();
    return report;
}

}  // namespace quillex::file
