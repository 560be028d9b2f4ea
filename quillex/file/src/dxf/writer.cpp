// The parts of a DXF file: header, tables, blocks, entities and (R2000 and later) objects; the
// groups every entity carries. The entities themselves are in writer_entities.cpp.

#include "writer.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "quillex/engine/curve.h"
#include "quillex/engine/fill.h"
#include "safewrite/atomicfile.h"
#include "text.h"
#include "xdata.h"

namespace quillex::file {

namespace dxf {

using engine::Container;
using engine::Value;

// Streams the file: the text held at any time is one block's body and a buffer, never the
// whole file. The layers and anonymous blocks are gathered first, since their tables come
// before the entities, and the anonymous blocks of top-level groups are written before the
// entities insert them.
void Writer::run() {
    const auto blocks = d_.blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b)
        gather(d_.children(Container::block(static_cast<Index>(b))));
    gather(d_.children(Container::topLevel()));
    if (!r12_) {
        mendNames();
        assignHandles();
    }
    extents_ = d_.extents();
    header(out_);
    if (!r12_) {
        section(out_, "CLASSES");
        pair(out_, 0, "ENDSEC");
    }
    tables(out_);
    this->blocks();
    owner_ = modelRecord_;
    const auto top = d_.children(Container::topLevel());
    std::vector<int> topBlocks;  // the anonymous block of each top-level group, in order
    for (Index g : top)
        if (isGroup(g) && !insertedBlock(g)) topBlocks.push_back(anonymousBlock(g));
    pair(out_, 0, "ENDSEC");
    section(out_, "ENTITIES");
    std::size_t next = 0;
    for (Index g : top) {
        if (isGroup(g)) {
            insertEntity(out_, g, insertedBlock(g) ? 0 : topBlocks[next++]);
        } else {
            entity(out_, g);
        }
        flush(false);
    }
    pair(out_, 0, "ENDSEC");
    if (!r12_) objects(out_);
    pair(out_, 0, "EOF");
    flush(true);
}

// --- pairs ------------------------------------------------------------------------------------

void Writer::code(std::string& out, int c) {
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, c);
    for (auto n = r.ptr - buf; n < 3; ++n) out += ' ';
    out.append(buf, r.ptr);
    out += '\n';
}

void Writer::pair(std::string& out, int c, std::string_view value) {
    code(out, c);
    out += value;
    out += '\n';
}

void Writer::text(std::string& out, int c, std::string_view utf8, bool textCodes) {
    pair(out, c, encodeString(utf8, textCodes ? Codes::Text : Codes::None));
}

void Writer::integer(std::string& out, int c, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    pair(out, c, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// Geometry must be finite for other programs to read it; extended data keeps any double.
void Writer::real(std::string& out, int c, double v) {
    if (!std::isfinite(v) && c < 1000)
        throw FileError(
            "the drawing holds a coordinate or size that is not a finite number, "
            "which DXF cannot hold");
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    pair(out, c, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

double Writer::degrees(double radians) {
    constexpr double kDegree = std::numbers::pi / 180;
    const double nearest = radians / kDegree;
    for (double digits = 1; digits <= 1e12; digits *= 10) {
        const double rounded = std::round(nearest * digits) / digits;
        if (rounded * kDegree == radians) return rounded;
    }
    return nearest;
}

// A position's z of +0 is left out, which readers take for it: flat drawings are smaller.
void Writer::point(std::string& out, int c, engine::Point3 p) {
    real(out, c, p.x);
    real(out, c + 10, p.y);
    if (c >= 10 && c <= 18 && p.z == 0 && !std::signbit(p.z)) return;
    real(out, c + 20, p.z);
}

void Writer::hex(std::string& out, int c, Handle h) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, h, 16);
    for (char* p = buf; p < r.ptr; ++p)
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    pair(out, c, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The characters R2000 and later refuse in the names of table entries become '_' (a block's
// leading '*' marks it anonymous or special); a name so mended that meets another gets a number.
void Writer::Names::add(std::span<const std::string_view> names, bool blocks) {
    std::unordered_set<std::string> taken;
    for (std::string_view n : names) taken.insert(upper(n));
    for (std::string_view n : names) {
        std::string mended(n);
        for (std::size_t i = 0; i < mended.size(); ++i)
            if (std::string_view("<>/\\\":;?*|=`").find(mended[i]) != std::string_view::npos &&
                !(blocks && i == 0 && mended[i] == '*'))
                mended[i] = '_';
        if (mended == n) continue;
        std::string unique = mended;
        for (int k = 2; taken.contains(upper(unique)); ++k)
            unique = mended + "_" + std::to_string(k);
        taken.insert(upper(unique));
        renamed_.emplace(upper(n), std::move(unique));
    }
}

std::string_view Writer::Names::operator()(std::string_view name) const {
    if (renamed_.empty()) return name;
    const auto found = renamed_.find(upper(name));
    return found == renamed_.end() ? name : std::string_view(found->second);
}

std::string Writer::Names::upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

void Writer::mendNames() {
    std::vector<std::string_view> names;
    for (const engine::Layer& layer : d_.layers().items()) names.push_back(layer.name);
    for (const std::string& layer : propertyLayers_) names.push_back(layer);
    layerNames_.add(names, false);
    names.clear();
    for (const engine::Linetype& linetype : d_.linetypes().items()) names.push_back(linetype.name);
    linetypeNames_.add(names, false);
    names.clear();
    for (const engine::TextStyle& style : d_.textStyles().items()) names.push_back(style.name);
    styleNames_.add(names, false);
    names.clear();
    for (const engine::Block& block : d_.blocks()) names.push_back(block.name);
    blockNames_.add(names, true);
}

void Writer::section(std::string& out, std::string_view name) {
    pair(out, 0, "SECTION");
    pair(out, 2, name);
}

// --- file parts -------------------------------------------------------------------------------

// The objects tables and blocks refer to get their handles before anything is written; the
// others are numbered as they come. $HANDSEED, in the header, must exceed every handle: it is
// given a bound of what the file can use.
void Writer::assignHandles() {
    rootDictionary_ = next();
    groupDictionary_ = next();
    layoutDictionary_ = next();
    modelLayout_ = next();
    paperLayout_ = next();
    modelRecord_ = next();
    paperRecord_ = next();
    firstBlockRecord_ = nextHandle_;
    nextHandle_ += d_.blocks().size();
    firstAnonymousRecord_ = nextHandle_;
    nextHandle_ += static_cast<Handle>(anonymousCount_);
    // Beside the graphics' (gathered): table heads and fixed entries; per layer, linetype and
    // style one; per block its BLOCK and ENDBLK.
    handleBound_ += nextHandle_ + 64 + d_.layers().size() + propertyLayers_.size() +
                    d_.linetypes().size() + d_.textStyles().size() +
                    2 * (d_.blocks().size() + static_cast<std::size_t>(anonymousCount_));
}

void Writer::header(std::string& out) const {
    section(out, "HEADER");
    pair(out, 9, "$ACADVER");
    pair(out, 1, r12_ ? "AC1009" : "AC1018");
    if (!r12_) {
        pair(out, 9, "$HANDSEED");
        hex(out, 5, handleBound_);
    }
    pair(out, 9, "$DWGCODEPAGE");
    pair(out, 3, "ANSI_1252");
    pair(out, 9, "$INSBASE");
    point(out, 10, {});
    const engine::Box3& box = extents_;
    pair(out, 9, "$EXTMIN");
    point(out, 10, box.empty() ? engine::Point3{} : box.min);
    pair(out, 9, "$EXTMAX");
    point(out, 10, box.empty() ? engine::Point3{} : box.max);
    pair(out, 9, "$TILEMODE");
    integer(out, 70, d_.tileMode() == engine::SpaceMode::Paper ? 0 : 1);
    pair(out, 0, "ENDSEC");
}

// The name an entity or layer gives a linetype; R12 spells Continuous in capitals.
std::string_view Writer::linetypeName(Index linetype) const {
    if (linetype == engine::kLinetypeContinuous && r12_) return "CONTINUOUS";
    return linetypeNames_(d_.linetypes()[linetype].name);
}

void Writer::table(std::string& out, std::string_view name, std::size_t entries, Handle head,
                   std::string_view subclass) const {
    pair(out, 0, "TABLE");
    pair(out, 2, name);
    if (!r12_) {
        hex(out, 5, head);
        hex(out, 330, 0);
        pair(out, 100, "AcDbSymbolTable");
    }
    integer(out, 70, static_cast<std::int64_t>(entries));
    if (!r12_ && !subclass.empty()) pair(out, 100, subclass);
}

Handle Writer::entry(std::string& out, std::string_view kind, std::string_view subclass,
                     Handle head, Handle own) {
    pair(out, 0, kind);
    if (r12_) return 0;
    const Handle h = own != 0 ? own : next();
    hex(out, kind == "DIMSTYLE" ? 105 : 5, h);
    hex(out, 330, head);
    pair(out, 100, "AcDbSymbolTableRecord");
    pair(out, 100, subclass);
    return h;
}

// The tables are written into out_, handed over as it grows: a table may be long.
void Writer::tables(std::string& out) {
    section(out, "TABLES");
    if (!r12_) viewportTable(out);
    linetypeTable(out);
    layerTable(out);
    styleTable(out);
    if (!r12_) {
        table(out, "VIEW", 0, next());
        pair(out, 0, "ENDTAB");
        table(out, "UCS", 0, next());
        pair(out, 0, "ENDTAB");
    }
    appidTable(out);
    if (!r12_) {
        const Handle head = next();
        table(out, "DIMSTYLE", 1, head, "AcDbDimStyleTable");
        entry(out, "DIMSTYLE", "AcDbDimStyleTableRecord", head);
        pair(out, 2, "Standard");
        integer(out, 70, 0);
        pair(out, 0, "ENDTAB");
        blockRecordTable(out);
    }
    pair(out, 0, "ENDSEC");
}

// The active viewport shows the drawing's extents, as readers that honour it open it.
void Writer::viewportTable(std::string& out) {
    const Handle head = next();
    table(out, "VPORT", 1, head);
    entry(out, "VPORT", "AcDbViewportTableRecord", head);
    pair(out, 2, "*ACTIVE");
    integer(out, 70, 0);
    const engine::Box3& box = extents_;
    const bool empty = box.empty();
    point(out, 10, {0, 0, 0});
    point(out, 11, {1, 1, 0});
    real(out, 12, empty ? 0 : (box.min.x + box.max.x) / 2);
    real(out, 22, empty ? 0 : (box.min.y + box.max.y) / 2);
    const double width = empty ? 0 : box.max.x - box.min.x;
    const double height = empty ? 0 : box.max.y - box.min.y;
    real(out, 40, std::max({height, width / 1.5, 1e-9}) * 1.1);
    real(out, 41, 1.5);
    pair(out, 0, "ENDTAB");
}

void Writer::linetypeTable(std::string& out) {
    const auto linetypes = d_.linetypes().items();
    // ByBlock and ByLayer are no entries of an R12 table.
    const Index first = r12_ ? engine::kLinetypeContinuous : 0;
    const Handle head = r12_ ? 0 : next();
    table(out, "LTYPE", linetypes.size() - first, head);
    for (Index t = first; t < linetypes.size(); ++t) {
        const engine::Linetype& linetype = linetypes[t];
        entry(out, "LTYPE", "AcDbLinetypeTableRecord", head);
        text(out, 2, linetypeName(t));
        integer(out, 70, 0);
        text(out, 3, linetype.description);
        integer(out, 72, 65);
        integer(out, 73, static_cast<std::int64_t>(linetype.pattern.size()));
        double length = 0;
        for (const double dash : linetype.pattern) length += std::abs(dash);
        real(out, 40, length);
        for (const double dash : linetype.pattern) {
            real(out, 49, dash);
            if (!r12_) integer(out, 74, 0);
        }
    }
    pair(out, 0, "ENDTAB");
}

void Writer::layerTable(std::string& out) {
    const Handle head = r12_ ? 0 : next();
    table(out, "LAYER", d_.layers().size() + propertyLayers_.size(), head);
    for (const engine::Layer& layer : d_.layers().items()) {
        entry(out, "LAYER", "AcDbLayerTableRecord", head);
        text(out, 2, layerNames_(layer.name));
        integer(out, 70, (layer.frozen ? 1 : 0) | (layer.locked ? 4 : 0));
        // A true colour's layer has white for readers that know colour numbers only.
        const int aci = layer.color.kind() == engine::Color::Kind::Index ? layer.color.aci() : 7;
        integer(out, 62, layer.on ? aci : -aci);
        const std::int32_t rgb = layer.color.trueColor();
        if (!r12_ && rgb >= 0) integer(out, 420, rgb);
        text(out, 6, linetypeName(layer.linetype));
        std::string items;
        if (r12_) {
            if (rgb >= 0) {
                text(items, 1000, xdata::kTrueColor);
                integer(items, 1071, rgb);
            }
            if (layer.lineweight != engine::lineweight::kDefault) {
                text(items, 1000, xdata::kLineweight);
                integer(items, 1070, layer.lineweight);
            }
            if (!layer.plot) text(items, 1000, xdata::kNoPlot);
        } else {
            if (!layer.plot) integer(out, 290, 0);
            integer(out, 370, layer.lineweight);
        }
        extended(out, items);
        flush(false);
    }
    // Layers older drawings name only in a graphic's "Layer" property.
    for (const std::string& layer : propertyLayers_) {
        entry(out, "LAYER", "AcDbLayerTableRecord", head);
        text(out, 2, layerNames_(layer));
        integer(out, 70, 0);
        integer(out, 62, 7);
        pair(out, 6, linetypeName(engine::kLinetypeContinuous));
        if (!r12_) integer(out, 370, engine::lineweight::kDefault);
    }
    pair(out, 0, "ENDTAB");
}

void Writer::styleTable(std::string& out) {
    const Handle head = r12_ ? 0 : next();
    table(out, "STYLE", d_.textStyles().size(), head);
    for (const engine::TextStyle& style : d_.textStyles().items()) {
        entry(out, "STYLE", "AcDbTextStyleTableRecord", head);
        text(out, 2, styleNames_(style.name));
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
}

// The drawing's own properties travel on the application's entry.
void Writer::appidTable(std::string& out) {
    const Handle head = r12_ ? 0 : next();
    table(out, "APPID", 2, head);
    entry(out, "APPID", "AcDbRegAppTableRecord", head);
    pair(out, 2, "ACAD");
    integer(out, 70, 0);
    entry(out, "APPID", "AcDbRegAppTableRecord", head);
    pair(out, 2, xdata::kApplication);
    integer(out, 70, 0);
    std::string items;
    for (const engine::Property& p : d_.properties().items())
        if (p.name != "TileMode") property(items, p);
    extended(out, items);
    pair(out, 0, "ENDTAB");
}

void Writer::blockRecordTable(std::string& out) {
    const Handle head = next();
    const auto blocks = d_.blocks();
    table(out, "BLOCK_RECORD", 2 + blocks.size() + static_cast<std::size_t>(anonymousCount_), head);
    entry(out, "BLOCK_RECORD", "AcDbBlockTableRecord", head, modelRecord_);
    pair(out, 2, "*Model_Space");
    hex(out, 340, modelLayout_);
    entry(out, "BLOCK_RECORD", "AcDbBlockTableRecord", head, paperRecord_);
    pair(out, 2, "*Paper_Space");
    hex(out, 340, paperLayout_);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        entry(out, "BLOCK_RECORD", "AcDbBlockTableRecord", head, firstBlockRecord_ + b);
        text(out, 2, blockNames_(blocks[b].name));
        flush(false);
    }
    for (int u = 0; u < anonymousCount_; ++u) {
        entry(out, "BLOCK_RECORD", "AcDbBlockTableRecord", head,
              firstAnonymousRecord_ + static_cast<Handle>(u));
        pair(out, 2, "*U" + std::to_string(u + 1));
        flush(false);
    }
    pair(out, 0, "ENDTAB");
}

void Writer::blocks() {
    section(out_, "BLOCKS");
    if (!r12_) {
        block("*Model_Space", 0, modelRecord_, {});
        block("*Paper_Space", 0, paperRecord_, {});
    }
    const auto blocks = d_.blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::string body;
        owner_ = firstBlockRecord_ + b;
        for (Index g : d_.children(Container::block(static_cast<Index>(b)))) entity(body, g);
        // A name starting with '*' is an anonymous block's (a dimension's, a table's).
        block(blocks[b].name, blocks[b].name.starts_with('*') ? 1 : 0, firstBlockRecord_ + b, body);
    }
}

void Writer::block(std::string_view blockName, int flags, Handle record, const std::string& body) {
    pair(out_, 0, "BLOCK");
    if (!r12_) {
        hex(out_, 5, next());
        hex(out_, 330, record);
        pair(out_, 100, "AcDbEntity");
    }
    pair(out_, 8, "0");
    subclass(out_, "AcDbBlockBegin");
    text(out_, 2, blockNames_(blockName));
    integer(out_, 70, flags);
    point(out_, 10, {});
    text(out_, 3, blockNames_(blockName));
    pair(out_, 1, "");
    out_ += body;
    pair(out_, 0, "ENDBLK");
    if (!r12_) {
        hex(out_, 5, next());
        hex(out_, 330, record);
        pair(out_, 100, "AcDbEntity");
    }
    pair(out_, 8, "0");
    subclass(out_, "AcDbBlockEnd");
    flush(false);
}

// The root dictionary with the groups (none) and the layouts: model space and one paper space.
void Writer::objects(std::string& out) const {
    section(out, "OBJECTS");
    auto dictionary = [&](Handle h, Handle owner,
                          std::initializer_list<std::pair<std::string_view, Handle>> entries) {
        pair(out, 0, "DICTIONARY");
        hex(out, 5, h);
        hex(out, 330, owner);
        pair(out, 100, "AcDbDictionary");
        integer(out, 281, 1);
        for (const auto& [name, item] : entries) {
            pair(out, 3, name);
            hex(out, 350, item);
        }
    };
    dictionary(rootDictionary_, 0,
               {{"ACAD_GROUP", groupDictionary_}, {"ACAD_LAYOUT", layoutDictionary_}});
    if (!imageDefs_.empty()) {
        pair(out, 3, "ACAD_IMAGE_DICT");
        hex(out, 350, imageDictionary_);
        pair(out, 0, "DICTIONARY");
        hex(out, 5, imageDictionary_);
        hex(out, 330, rootDictionary_);
        pair(out, 100, "AcDbDictionary");
        integer(out, 281, 1);
        for (std::size_t i = 0; i < imageDefs_.size(); ++i) {
            pair(out, 3, "IMAGE" + std::to_string(i + 1));
            hex(out, 350, imageDefs_[i].handle);
        }
        for (const ImageDef& def : imageDefs_) {
            pair(out, 0, "IMAGEDEF");
            hex(out, 5, def.handle);
            hex(out, 330, imageDictionary_);
            pair(out, 100, "AcDbRasterImageDef");
            integer(out, 90, 0);
            text(out, 1, def.file);
            real(out, 10, def.wide);
            real(out, 20, def.high);
            real(out, 11, 1);
            real(out, 21, 1);
            integer(out, 280, 1);
            integer(out, 281, 0);
        }
    }
    dictionary(groupDictionary_, rootDictionary_, {});
    dictionary(layoutDictionary_, rootDictionary_,
               {{"Layout1", paperLayout_}, {"Model", modelLayout_}});
    for (const auto& [h, name, record, tab] :
         {std::tuple{modelLayout_, "Model", modelRecord_, 0},
          std::tuple{paperLayout_, "Layout1", paperRecord_, 1}}) {
        pair(out, 0, "LAYOUT");
        hex(out, 5, h);
        hex(out, 330, layoutDictionary_);
        pair(out, 100, "AcDbPlotSettings");
        pair(out, 1, "");
        integer(out, 70, 0);
        pair(out, 100, "AcDbLayout");
        pair(out, 1, name);
        integer(out, 70, 1);
        integer(out, 71, tab);
        hex(out, 330, record);
    }
    pair(out, 0, "ENDSEC");
}

// Hands the text written so far to the sink once there is enough of it (or all of it).
void Writer::flush(bool all) {
    if (out_.empty() || (!all && out_.size() < kFlushBytes)) return;
    sink_(out_);
    out_.clear();
}

// --- extended data ----------------------------------------------------------------------------

void Writer::property(std::string& items, const engine::Property& p) {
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

void Writer::extended(std::string& out, const std::string& items) {
    if (items.empty()) return;
    pair(out, 1001, xdata::kApplication);
    out += items;
}

void Writer::vertexFlags(std::string& items, Index g) const {
    const engine::GraphicRecord& r = d_.record(g);
    const auto flags = d_.vertexFlagArray().subspan(r.firstVertex, r.vertexCount);
    bool plain = true;
    for (std::uint8_t f : flags) plain = plain && f == engine::vertexflag::kDefault;
    if (plain) return;
    text(items, 1000, xdata::kVertexFlags);
    integer(items, 1071, static_cast<std::int64_t>(flags.size()));
    for (std::uint8_t f : flags) integer(items, 1070, f);
}

// --- what every entity carries ----------------------------------------------------------------

// What every entity of the graphic carries; `native` names the properties written as fields
// of their own, left out of the extended data.
Writer::Common Writer::common(Index g, std::initializer_list<std::string_view> native) {
    Common c;
    const engine::GraphicStyle& style = d_.style(g);
    const bool styled = d_.styleIndex(g) != 0;
    if (styled) styleFields(c, style);
    const engine::GraphicExtra* x = d_.extra(g);
    if (x) {
        for (const engine::Property& p : x->properties.items()) {
            const std::string_view n = p.name;
            // Older drawings name the layer and colour in these properties. Values a reader
            // would not give back as this property (layer "0", colour by layer) stay in the
            // extended data.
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

// The style's groups; in R12, what has no group goes to the extended data.
void Writer::styleFields(Common& c, const engine::GraphicStyle& style) const {
    c.layer = d_.layers()[style.layer].name;
    switch (style.color.kind()) {
        case engine::Color::Kind::ByLayer:
        case engine::Color::Kind::ByBlock:
        case engine::Color::Kind::Index:
            c.color = style.color.aci();
            break;
        case engine::Color::Kind::True:
            c.trueColor = style.color.trueColor();
            break;
    }
    if (style.linetype == engine::kLinetypeByBlock)
        c.linetype = "BYBLOCK";
    else if (style.linetype != engine::kLinetypeByLayer)
        c.linetype = linetypeName(style.linetype);
    c.lineweight = style.lineweight;
    c.linetypeScale = style.linetypeScale;
    c.invisible = !style.visible;
    if (!r12_) return;
    if (c.trueColor >= 0) {
        text(c.items, 1000, xdata::kTrueColor);
        integer(c.items, 1071, c.trueColor);
    }
    if (c.lineweight != engine::lineweight::kByLayer) {
        text(c.items, 1000, xdata::kLineweight);
        integer(c.items, 1070, c.lineweight);
    }
    if (c.linetypeScale != 1) {
        text(c.items, 1000, xdata::kLinetypeScale);
        real(c.items, 1040, c.linetypeScale);
    }
    if (c.invisible) text(c.items, 1000, xdata::kInvisible);
}

Handle Writer::start(std::string& out, std::string_view kind, const Common& c,
                     std::string_view subclassName) {
    pair(out, 0, kind);
    // R12 has no subclasses; its readers know ELLIPSE and SPLINE, which it lacks, by them.
    const bool markers = !r12_ || kind == "ELLIPSE" || kind == "SPLINE";
    Handle h = 0;
    if (!r12_) {
        h = next();
        hex(out, 5, h);
        hex(out, 330, c.paper && owner_ == modelRecord_ ? paperRecord_ : owner_);
    }
    if (markers) pair(out, 100, "AcDbEntity");
    if (c.paper) integer(out, 67, 1);
    text(out, 8, layerNames_(c.layer));
    if (!c.linetype.empty()) text(out, 6, c.linetype);
    if (c.color != 256) integer(out, 62, c.color);
    if (!r12_) {
        if (c.lineweight != engine::lineweight::kByLayer) integer(out, 370, c.lineweight);
        if (c.linetypeScale != 1) real(out, 48, c.linetypeScale);
        if (c.invisible) integer(out, 60, 1);
        if (c.trueColor >= 0) integer(out, 420, c.trueColor);
    }
    if (markers && !subclassName.empty()) pair(out, 100, subclassName);
    return h;
}

void Writer::subclass(std::string& out, std::string_view name) const {
    if (!r12_) pair(out, 100, name);
}

// --- the drawing's graphics -------------------------------------------------------------------

bool Writer::live(const engine::GraphicRecord& r) {
    return (r.flags & (engine::graphicflag::kFree | engine::graphicflag::kRemoved)) == 0;
}

// A live graphic that is neither a text nor a shape: it becomes an insert.
bool Writer::isGroup(Index g) const {
    const engine::GraphicRecord& r = d_.record(g);
    if (!live(r) || isReference(g) || d_.typeName(g) == "ATTDEF") return false;
    if (!d_.children(Container::graphic(g)).empty()) return true;
    const std::string_view type = d_.typeName(g);
    if (r.curved()) return !hasCurveVertices(g);
    if (isCorners(g)) return false;
    return !(type == "TEXT" && r.vertexCount == 1) && !(type == "GRAPHIC" && r.vertexCount > 0);
}

// A SOLID's, TRACE's or 3DFACE's outline as the reader makes it: four corners and the first again.
bool Writer::isCorners(Index g) const {
    const std::string_view type = d_.typeName(g);
    return (type == "SOLID" || type == "TRACE" || type == "3DFACE") &&
           d_.record(g).vertexCount == 5 && d_.children(Container::graphic(g)).empty();
}

// A curve has the vertices its entity needs: its centre, two spline points, a vertex.
bool Writer::hasCurveVertices(Index g) const {
    const std::uint32_t n = d_.record(g).vertexCount;
    const engine::Curve& k = *d_.curve(g);
    if (k.kind == engine::CurveKind::Fill)
        return k.fill.fill && engine::fillVertexCount(*k.fill.fill) == n;
    return k.kind == engine::CurveKind::Spline ? n >= 2 : n >= 1;
}

// The layer a graphic's entity is written on ("0" unless its property says another).
const std::string* Writer::layerOf(const engine::GraphicExtra* x) {
    const engine::Property* p = x ? x->properties.get(prop::kLayer) : nullptr;
    return p && p->value.type() == Value::Type::String && !p->value.asString().empty()
               ? &p->value.asString()
               : nullptr;
}

// The layers of every graphic written, for the table that comes before them, the anonymous
// blocks the groups will have, and a bound of the handles their entities take ($HANDSEED, in
// the header, must exceed them all): per graphic its entity, a VERTEX per vertex and a SEQEND,
// and per text an insert holds, an ATTRIB. It counts only what is written, so that a drawing
// read back from the file writes the same text.
void Writer::gather(std::span<const Index> graphics) {
    for (Index g : graphics) {
        if (!live(d_.record(g))) continue;
        handleBound_ += 2 + d_.record(g).vertexCount;
        if (const std::string* layer = layerOf(d_.extra(g));
            layer && d_.layers().find(*layer) == engine::kNone)
            propertyLayers_.insert(*layer);
        const bool group = isGroup(g);
        if (group && !insertedBlock(g)) ++anonymousCount_;
        // The children of an insert of a drawing's block are not written (the block is), but
        // for its attributes.
        if (!group || !insertedBlock(g)) {
            gather(d_.children(Container::graphic(g)));
        } else {
            for (Index child : d_.children(Container::graphic(g)))
                if (live(d_.record(child)) && d_.record(child).type == engine::kTypeText)
                    ++handleBound_;
        }
    }
}

// The name of the drawing's block a group is an insert of, or nullptr.
const std::string* Writer::insertedBlock(Index g) const {
    const engine::GraphicExtra* x = d_.extra(g);
    const engine::Property* named = x ? x->properties.get(prop::kBlock) : nullptr;
    return named && named->value.type() == Value::Type::String &&
                   d_.findBlock(named->value.asString()) != engine::kNone
               ? &named->value.asString()
               : nullptr;
}

// Writes the block of a group that is not an insert of one of the drawing's blocks (the
// blocks of groups inside it first); returns its number.
int Writer::anonymousBlock(Index g) {
    const int number = ++anonymous_;
    const Handle record = firstAnonymousRecord_ + static_cast<Handle>(number - 1);
    const Handle outer = owner_;
    owner_ = record;
    std::string body;
    for (Index child : d_.children(Container::graphic(g))) entity(body, child);
    owner_ = outer;
    block("*U" + std::to_string(number), 1, record, body);
    return number;
}

}  // namespace dxf

std::string writeDxf(const engine::Drawing& drawing, const DxfWriteOptions& options) {
    std::string text;
    writeDxf(
        drawing, [&](std::string_view piece) { text += piece; }, options);
    return text;
}

void writeDxf(const engine::Drawing& drawing, const TextSink& sink,
              const DxfWriteOptions& options) {
    dxf::Writer(drawing, sink, options).run();
}

void writeDxfFile(const engine::Drawing& drawing, const std::string& path,
                  const DxfWriteOptions& options) {
    try {
        safewrite::AtomicFile file(path);
        try {
            writeDxf(
                drawing, [&](std::string_view piece) { file.write(piece); }, options);
        } catch (const FileError& e) {
            throw FileError("cannot write \"" + path + "\": " + e.what());
        }
        file.commit();
    } catch (const safewrite::Error& e) {
        throw FileError(e.what());
    }
}

}  // namespace quillex::file
