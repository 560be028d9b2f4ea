#include "quillex/engine/drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "quillex/engine/error.h"
#include "quillex/engine/hugepages.h"
#include "quillex/engine/pickindex.h"

namespace quillex::engine {

namespace {
constexpr std::size_t kMaxVertices = std::size_t{1} << 31;
constexpr std::size_t kMaxGraphics = std::size_t{1} << 30;

void requireFinite(Point3 p) {
    if (!isFinite(p)) throw EngineError("coordinates must be finite numbers");
}

void requireFinite(const Curve& c) {
    const double values[] = {c.normal.x, c.normal.y, c.normal.z, c.major.x, c.major.y,
                             c.major.z,  c.radius,   c.ratio,    c.start,   c.end};
    bool finite = std::all_of(std::begin(values), std::end(values),
                              [](double v) { return std::isfinite(v); });
    for (const auto* list : {&c.knots, &c.weights, &c.bulges, &c.widths})
        finite = finite &&
                 std::all_of(list->begin(), list->end(), [](double v) { return std::isfinite(v); });
    finite =
        finite && std::all_of(c.fit.begin(), c.fit.end(), [](Point3 p) { return isFinite(p); });
    if (!finite || !isFinite(c.startTangent) || !isFinite(c.endTangent))
        throw EngineError("a curve's values must be finite numbers");
}

// What a graphic and its subtree show and hold, without ids (a regeneration renumbers its
// children), to tell whether a regeneration changed anything.
struct NodeContent {
    std::string_view type;
    bool cosmetic = false;
    std::vector<Point3> vertices;
    std::vector<std::uint8_t> vertexFlags;
    std::optional<GraphicExtra> extra;
    std::optional<Curve> curve;
    std::size_t children = 0;
    friend bool operator==(const NodeContent& a, const NodeContent& b) {
        const auto sameExtra = [](const GraphicExtra& x, const GraphicExtra& y) {
            return x.properties == y.properties && x.text == y.text &&
                   x.textHeight == y.textHeight && x.rotation == y.rotation &&
                   x.regenMethod == y.regenMethod && x.textStyle == y.textStyle &&
                   x.textFormat == y.textFormat;
        };
        return a.type == b.type && a.cosmetic == b.cosmetic && a.vertices == b.vertices &&
               a.vertexFlags == b.vertexFlags && a.children == b.children && a.curve == b.curve &&
               a.extra.has_value() == b.extra.has_value() &&
               (!a.extra || sameExtra(*a.extra, *b.extra));
    }
};

std::vector<NodeContent> contentOf(const Drawing& d, Index top) {
    std::vector<NodeContent> nodes;
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        NodeContent& n = nodes.emplace_back();
        n.type = d.typeName(g);
        n.cosmetic = d.record(g).cosmetic();
        for (std::uint32_t i = 0; i < d.vertexCount(g); ++i) {
            n.vertices.push_back(d.vertex(g, i));
            n.vertexFlags.push_back(d.vertexFlags(g, i));
        }
        if (const GraphicExtra* e = d.extra(g)) n.extra = *e;
        if (const Curve* c = d.curve(g)) n.curve = *c;
        const auto kids = d.children(Container::graphic(g));
        n.children = kids.size();
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
    return nodes;
}
}  // namespace

namespace {
std::atomic<std::uint64_t> drawingsMade{0};
}  // namespace

Drawing::Drawing()
    : instance_(drawingsMade.fetch_add(1, std::memory_order_relaxed) + 1),
      pickIndex_(std::make_unique<PickIndex>()) {
    typeNames_ = {"GRAPHIC", "TEXT"};
    properties_.add("TileMode", Value::i2(1));
    addFixedTableEntries();
}

Drawing::~Drawing() = default;

void Drawing::finishPreparingPicking() const {
    pickIndex_->finishPreparing();
}

SpaceMode Drawing::tileMode() const {
    const Property* p = properties_.get("TileMode");
    return p && p->value.number(1) == 1 ? SpaceMode::Model : SpaceMode::Paper;
}

void Drawing::reserve(std::size_t graphics, std::size_t vertices) {
    // With room for edits beyond, so the first graphic added after a load moves no array (the
    // room is address space: its pages are touched only when used).
    graphics = std::min(graphics + graphics / 4 + 1024, kMaxGraphics);
    vertices = std::min(vertices + vertices / 4 + 2048, kMaxVertices);
    reserveHuge(records_, graphics);
    reserveHuge(topLevel_, graphics);
    if (!idsFollowRecords_) reserveHuge(denseIds_, graphics + 1);
    reserveHuge(positions_, vertices);
    reserveHuge(vertexFlags_, vertices);
}

namespace {
template <class T, class Allocator>
std::span<const std::byte> roomIn(const std::vector<T, Allocator>& v, std::size_t n) {
    n = std::min(n, v.capacity() - v.size());
    return {reinterpret_cast<const std::byte*>(v.data() + v.size()), n * sizeof(T)};
}
}  // namespace

std::vector<std::span<const std::byte>> Drawing::roomFor(std::size_t graphics,
                                                         std::size_t vertices) const {
    std::vector<std::span<const std::byte>> room{
        roomIn(records_, graphics), roomIn(topLevel_, graphics), roomIn(positions_, vertices),
        roomIn(vertexFlags_, vertices)};
    if (!idsFollowRecords_) room.push_back(roomIn(denseIds_, graphics));
    return room;
}

// --- ids and records ------------------------------------------------------------------------

Index Drawing::find(GraphicId id) const noexcept {
    const Index g = findAny(id);
    return g != kNone && (records_[g].flags & graphicflag::kRemoved) == 0 ? g : kNone;
}

Index Drawing::findAny(GraphicId id) const noexcept {
    if (id.value() <= 0) return kNone;
    if (idsFollowRecords_) {
        const auto g = static_cast<std::size_t>(id.value()) - 1;
        return g < records_.size() && records_[g].id == id ? static_cast<Index>(g) : kNone;
    }
    if (static_cast<std::size_t>(id.value()) < denseIds_.size()) return denseIds_[id.value()];
    const auto it = sparseIds_.find(id);
    return it == sparseIds_.end() ? kNone : it->second;
}

GraphicId Drawing::allocateId(GraphicId wantedId) {
    std::int32_t wanted = wantedId.value();
    if (wanted < 0) throw EngineError("a graphic id must be positive");
    if (wanted == 0) {
        if (maxId_ < std::numeric_limits<std::int32_t>::max()) {
            wanted = maxId_ + 1;
        } else {
            // Ids run out only after a file used the largest one; take the lowest free one.
            for (std::int32_t i = 1; i < maxId_; ++i)
                if (findAny(GraphicId{i}) == kNone) {
                    wanted = i;
                    break;
                }
            if (wanted == 0) throw EngineError("the drawing has no free graphic id left");
        }
    } else if (findAny(wantedId) != kNone) {
        throw EngineError("the graphic id " + std::to_string(wanted) + " is already used");
    }
    maxId_ = std::max(maxId_, wanted);
    return GraphicId{wanted};
}

void Drawing::mapId(GraphicId id, Index g) {
    if (idsFollowRecords_) {
        if (static_cast<std::size_t>(id.value()) == std::size_t{g} + 1) return;
        // The first id out of step: from now on the maps hold every id.
        idsFollowRecords_ = false;
        denseIds_.assign(records_.size() + 1, kNone);
        for (std::size_t r = 0; r < records_.size(); ++r)
            if (!records_[r].id.isNone() && r != g)
                denseIds_[static_cast<std::size_t>(records_[r].id.value())] = static_cast<Index>(r);
    }
    const auto u = static_cast<std::size_t>(id.value());
    if (u < denseIds_.size()) {
        denseIds_[u] = g;
    } else if (u <= denseIds_.size() * 2 + 65536) {
        denseIds_.resize(std::max(u + 1, denseIds_.size() + denseIds_.size() / 2), kNone);
        denseIds_[u] = g;
    } else {
        sparseIds_[id] = g;
    }
}

void Drawing::releaseId(GraphicId id) {
    if (idsFollowRecords_) return;  // the record's id is cleared with it
    const auto u = static_cast<std::size_t>(id.value());
    if (u < denseIds_.size())
        denseIds_[u] = kNone;
    else
        sparseIds_.erase(id);
}

Index Drawing::allocateRecord() {
    if (!freeRecords_.empty()) {
        const Index g = freeRecords_.back();
        freeRecords_.pop_back();
        records_[g] = GraphicRecord{};
        if (!styleOf_.empty()) styleOf_[g] = 0;
        return g;
    }
    if (records_.size() >= kMaxGraphics) throw EngineError("the drawing has too many graphics");
    if (!styleOf_.empty()) styleOf_.push_back(0);
    records_.emplace_back();
    return static_cast<Index>(records_.size() - 1);
}

std::uint16_t Drawing::internType(std::string_view type) {
    for (std::size_t i = 0; i < typeNames_.size(); ++i)
        if (typeNames_[i] == type) return static_cast<std::uint16_t>(i);
    if (typeNames_.size() >= 0xFFFF) throw EngineError("the drawing has too many graphic types");
    typeNames_.emplace_back(type);
    return static_cast<std::uint16_t>(typeNames_.size() - 1);
}

void Drawing::setType(Index g, std::string_view type) {
    records_[g].type = internType(type);
    changed(g);
}

// --- containers ------------------------------------------------------------------------------

std::vector<Index>& Drawing::childList(Container c) {
    switch (c.kind) {
        case Container::Kind::TopLevel:
            return topLevel_;
        case Container::Kind::Block:
            return blocks_.at(c.index).roots;
        case Container::Kind::Graphic:
            break;
    }
    GraphicRecord& r = records_.at(c.index);
    if (r.children == kNone) {
        if (!freeChildLists_.empty()) {
            r.children = freeChildLists_.back();
            freeChildLists_.pop_back();
        } else {
            childLists_.emplace_back();
            r.children = static_cast<Index>(childLists_.size() - 1);
        }
    }
    return childLists_[r.children];
}

std::span<const Index> Drawing::children(Container c) const {
    switch (c.kind) {
        case Container::Kind::TopLevel:
            return topLevel_;
        case Container::Kind::Block:
            return blocks_.at(c.index).roots;
        case Container::Kind::Graphic:
            break;
    }
    const GraphicRecord& r = records_.at(c.index);
    if (r.children == kNone) return {};
    return childLists_[r.children];
}

Container Drawing::containerOf(Index g) const {
    const GraphicRecord& r = records_[g];
    if (r.parent != kNone) return Container::graphic(r.parent);
    if (r.flags & graphicflag::kInBlock) {
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            if (std::find(blocks_[b].roots.begin(), blocks_[b].roots.end(), g) !=
                blocks_[b].roots.end())
                return Container::block(static_cast<Index>(b));
    }
    return Container::topLevel();
}

Index Drawing::root(Index g) const {
    while (records_[g].parent != kNone) g = records_[g].parent;
    return g;
}

void Drawing::attach(Index g, Container where, std::uint32_t position) {
    std::vector<Index>& list = childList(where);
    position = std::min<std::uint32_t>(position, static_cast<std::uint32_t>(list.size()));
    list.insert(list.begin() + position, g);
    records_[g].parent = where.kind == Container::Kind::Graphic ? where.index : kNone;
}

std::uint32_t Drawing::detach(Index g) {
    std::vector<Index>& list = childList(containerOf(g));
    // Undo takes recent graphics, which sit at the end.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] == g) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<std::uint32_t>(i);
        }
    }
    return 0;
}

void Drawing::checkContainer(Container c) const {
    if (c.kind == Container::Kind::Block && c.index >= blocks_.size())
        throw EngineError("no such block");
    if (c.kind == Container::Kind::Graphic &&
        (c.index >= records_.size() || !live(records_[c.index])))
        throw EngineError("the graphic has been deleted");
}

bool Drawing::live(const GraphicRecord& r) {
    return (r.flags & (graphicflag::kFree | graphicflag::kRemoved)) == 0;
}

Index Drawing::addGraphic(Container where, std::string_view type, GraphicId id) {
    checkContainer(where);
    const std::uint16_t t = internType(type);
    const GraphicId newId = allocateId(id);
    const bool inBlock = where.kind == Container::Kind::Block ||
                         (where.kind == Container::Kind::Graphic &&
                          (records_[where.index].flags & graphicflag::kInBlock));
    const Index g = allocateRecord();
    GraphicRecord& r = records_[g];
    r.id = newId;
    r.type = t;
    r.flags = inBlock ? graphicflag::kInBlock : 0;
    mapId(newId, g);
    ++liveCount_;
    attach(g, where, std::numeric_limits<std::uint32_t>::max());
    changed(g);
    return g;
}

Index Drawing::addLine(Container where, Point3 a, Point3 b, GraphicId id) {
    requireFinite(a);
    requireFinite(b);
    if (where.kind != Container::Kind::TopLevel) {
        const Index g = addGraphic(where, typeNames_[kTypeGraphic], id);
        reserveVertices(g, 2);
        addVertex(g, a);
        addVertex(g, b);
        return g;
    }
    // The common case, and the one loaders of large drawings take: straight to the arrays.
    if (positions_.size() + 2 > kMaxVertices)
        throw EngineError("the drawing has too many vertices");
    const GraphicId newId = allocateId(id);
    const Index g = allocateRecord();
    GraphicRecord& r = records_[g];
    r.id = newId;
    r.firstVertex = static_cast<Index>(positions_.size());
    r.vertexCount = 2;
    positions_.push_back(a);
    positions_.push_back(b);
    vertexFlags_.push_back(vertexflag::kDefault);
    vertexFlags_.push_back(vertexflag::kDefault);
    mapId(newId, g);
    ++liveCount_;
    topLevel_.push_back(g);
    changed(g);
    return g;
}

Index Drawing::addText(Container where, std::string text, Point3 at, double height, double rotation,
                       GraphicId id) {
    requireFinite(at);
    if (!std::isfinite(height) || !std::isfinite(rotation))
        throw EngineError("the text height and rotation must be finite numbers");
    const Index g = addGraphic(where, typeNames_[kTypeText], id);
    reserveVertices(g, 1);
    addVertex(g, at);
    GraphicExtra& e = ensureExtra(g);
    e.text = std::move(text);
    e.textHeight = height;
    e.rotation = rotation;
    return g;
}

const TextFormat& Drawing::textFormat(Index g) const {
    static const TextFormat plain;
    const GraphicExtra* e = extra(g);
    return e ? e->textFormat : plain;
}

void Drawing::setTextFormat(Index g, TextFormat f) {
    requireFinite(f.alignPoint);
    const double numbers[] = {f.widthFactor, f.oblique, f.referenceWidth, f.lineSpacing};
    for (const double v : numbers)
        if (!std::isfinite(v)) throw EngineError("the text's format must hold finite numbers");
    if (!(f.widthFactor > 0)) throw EngineError("the text's width factor must be above 0");
    if (f.referenceWidth < 0 || f.lineSpacing < 0)
        throw EngineError("the text's reference width and line spacing must not be negative");
    if (f.align > TextAlign::Fit || f.baseline > TextBaseline::Top || f.attachment < 1 ||
        f.attachment > 9 || f.lineSpacingStyle < 1 || f.lineSpacingStyle > 2)
        throw EngineError("the text's alignment, attachment or line spacing style is unknown");
    if (textFormat(g) == f) return;
    ensureExtra(g).textFormat = std::move(f);
    changed(g);
}

void Drawing::freeSubtree(Index top) {
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        GraphicRecord& r = records_[g];
        if (r.flags & graphicflag::kFree) continue;
        if (r.children != kNone) {
            std::vector<Index>& kids = childLists_[r.children];
            stack.insert(stack.end(), kids.begin(), kids.end());
            kids.clear();
            kids.shrink_to_fit();
            freeChildLists_.push_back(r.children);
        }
        if (r.flags & graphicflag::kExtra) extras_.erase(g);
        if (r.flags & graphicflag::kCurve) curves_.erase(g);
        if (!references_.empty()) references_.erase(g);
        vertexHoles_ += vertexCapacity(g);
        if (r.flags & graphicflag::kMoreVertexRoom) vertexCapacities_.erase(g);
        if (r.selected() && selectedCount_ > 0) --selectedCount_;
        releaseId(r.id);
        r = GraphicRecord{};
        r.flags = graphicflag::kFree;
        freeRecords_.push_back(g);
        --liveCount_;
    }
}

void Drawing::removeGraphic(Index g) {
    if (records_[g].parent == kNone) pickIndex_->touch(g);
    detach(g);
    freeSubtree(g);
    ++revision_;
    modified_ = true;
}

void Drawing::clearChildren(Container c) {
    checkContainer(c);
    std::vector<Index> list;
    list.swap(childList(c));
    for (const Index g : list) freeSubtree(g);
    if (c.kind == Container::Kind::Graphic) {
        changed(c.index);
    } else {
        if (c.kind == Container::Kind::TopLevel) pickIndex_->invalidate();
        ++revision_;
        modified_ = true;
    }
}

bool Drawing::inSubtree(Index g, Index top) const {
    for (Index i = g; i != kNone; i = records_[i].parent)
        if (i == top) return true;
    return false;
}

Index Drawing::copyGraphic(Index source, Container where) {
    checkContainer(where);
    if (source >= records_.size() || !live(records_[source]))
        throw EngineError("the graphic has been deleted");
    if (where.kind == Container::Kind::Graphic && inSubtree(where.index, source))
        throw EngineError("a graphic cannot be copied into itself");
    struct Job {
        Index from;
        Container to;
    };
    Index result = kNone;
    std::vector<Job> jobs{{source, where}};
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        const Index copy = addGraphic(job.to, typeNames_[records_[job.from].type]);
        if (result == kNone) result = copy;
        records_[copy].flags |= records_[job.from].flags & graphicflag::kCosmetic;
        setStyleIndex(copy, styleIndex(job.from));
        const std::uint32_t n = records_[job.from].vertexCount;
        reserveVertices(copy, n);
        for (std::uint32_t i = 0; i < n; ++i)
            addVertex(copy, vertex(job.from, i), vertexFlags(job.from, i));
        if (const GraphicExtra* from = extra(job.from)) {
            GraphicExtra e = *from;
            e.regenLock = 0;
            e.regenerating = false;
            ensureExtra(copy) = std::move(e);
        }
        if (const Curve* from = curve(job.from)) setCurve(copy, *from);
        if (const BlockReference* from = reference(job.from)) {
            const BlockReference kept = *from;
            references_[copy] = kept;
        }
        // Children in order: the stack takes them last first.
        const auto kids = children(Container::graphic(job.from));
        for (std::size_t i = kids.size(); i-- > 0;)
            jobs.push_back({kids[i], Container::graphic(copy)});
    }
    return result;
}

void Drawing::setSelected(Index g, bool on) {
    GraphicRecord& r = records_[g];
    if (r.selected() == on) return;
    r.flags = on ? (r.flags | graphicflag::kSelected) : (r.flags & ~graphicflag::kSelected);
    selectedCount_ = on ? selectedCount_ + 1 : selectedCount_ - 1;
    ++revision_;
    ++selectionChanges_;
}

void Drawing::setCosmetic(Index g, bool on) {
    GraphicRecord& r = records_[g];
    r.flags = on ? (r.flags | graphicflag::kCosmetic) : (r.flags & ~graphicflag::kCosmetic);
    changed(g);
}

void Drawing::unselectAll() {
    if (selectedCount_ == 0) return;
    for (GraphicRecord& r : records_) r.flags &= ~graphicflag::kSelected;
    selectedCount_ = 0;
    ++revision_;
    ++selectionChanges_;
}

void Drawing::setSubtreeFlag(Index top, std::uint8_t flag, bool on) {
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        GraphicRecord& r = records_[g];
        r.flags = on ? (r.flags | flag) : (r.flags & ~flag);
        const auto kids = children(Container::graphic(g));
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
}

// --- vertices --------------------------------------------------------------------------------

Point3 Drawing::vertex(Index g, std::uint32_t i) const {
    const GraphicRecord& r = records_[g];
    if (i >= r.vertexCount) throw EngineError("vertex index out of range");
    return positions_[r.firstVertex + i];
}

std::uint8_t Drawing::vertexFlags(Index g, std::uint32_t i) const {
    const GraphicRecord& r = records_[g];
    if (i >= r.vertexCount) throw EngineError("vertex index out of range");
    return vertexFlags_[r.firstVertex + i];
}

std::uint32_t Drawing::vertexCapacity(Index g) const {
    const GraphicRecord& r = records_[g];
    return r.flags & graphicflag::kMoreVertexRoom ? vertexCapacities_.at(g)
                                                  : r.vertexCount + r.vertexRoom;
}

// Up to 255 free slots are noted in the record; a graphic with more keeps its capacity aside
// and takes the next 255 from it as they are filled.
void Drawing::setVertexCapacity(Index g, std::uint32_t capacity) {
    GraphicRecord& r = records_[g];
    const std::uint32_t room = capacity - r.vertexCount;
    if (room <= 0xFF) {
        if (r.flags & graphicflag::kMoreVertexRoom) vertexCapacities_.erase(g);
        r.flags &= static_cast<std::uint8_t>(~graphicflag::kMoreVertexRoom);
        r.vertexRoom = static_cast<std::uint8_t>(room);
    } else {
        vertexCapacities_[g] = capacity;
        r.flags |= graphicflag::kMoreVertexRoom;
        r.vertexRoom = 0xFF;
    }
}

void Drawing::reserveVertices(Index g, std::uint32_t capacity) {
    GraphicRecord& r = records_[g];
    const std::uint32_t had = vertexCapacity(g);
    if (capacity <= had) return;
    if (positions_.size() + capacity > kMaxVertices)
        throw EngineError("the drawing has too many vertices");
    const std::size_t end = positions_.size();
    if (had > 0 && r.firstVertex + had == end) {
        // The last range grows in place.
        positions_.resize(r.firstVertex + capacity);
        vertexFlags_.resize(r.firstVertex + capacity);
    } else {
        positions_.resize(end + capacity);
        vertexFlags_.resize(end + capacity);
        std::copy_n(positions_.begin() + r.firstVertex, r.vertexCount, positions_.begin() + end);
        std::copy_n(vertexFlags_.begin() + r.firstVertex, r.vertexCount,
                    vertexFlags_.begin() + end);
        vertexHoles_ += had;
        r.firstVertex = static_cast<Index>(end);
        const Index top = root(g);
        if (records_[top].drawn()) pickIndex_->touch(top);  // the index knew the old place
    }
    setVertexCapacity(g, capacity);
    if (vertexHoles_ > 4096 && vertexHoles_ > positions_.size() / 2) compactVertices();
}

void Drawing::compactVertices() {
    std::vector<Point3> positions;
    std::vector<std::uint8_t> flags;
    positions.reserve(positions_.size() - vertexHoles_);
    flags.reserve(positions_.size() - vertexHoles_);
    for (Index g = 0; g < records_.size(); ++g) {
        GraphicRecord& r = records_[g];
        if (r.flags & graphicflag::kFree) continue;
        const auto first = static_cast<Index>(positions.size());
        const std::uint32_t capacity = vertexCapacity(g);
        positions.insert(positions.end(), positions_.begin() + r.firstVertex,
                         positions_.begin() + r.firstVertex + capacity);
        flags.insert(flags.end(), vertexFlags_.begin() + r.firstVertex,
                     vertexFlags_.begin() + r.firstVertex + capacity);
        r.firstVertex = first;
    }
    positions_.swap(positions);
    vertexFlags_.swap(flags);
    vertexHoles_ = 0;
    // The pick index holds boxes and graphic numbers, not where vertices are: it stays.
}

void Drawing::addVertex(Index g, Point3 p, std::uint8_t flags) {
    requireFinite(p);
    if (records_[g].vertexRoom == 0) {
        const std::uint32_t capacity = vertexCapacity(g);
        if (capacity > records_[g].vertexCount)
            setVertexCapacity(g, capacity);  // the next stretch of the room kept aside
        else
            reserveVertices(g, std::max<std::uint32_t>(2, capacity * 2));
    }
    GraphicRecord& r = records_[g];
    positions_[r.firstVertex + r.vertexCount] = p;
    vertexFlags_[r.firstVertex + r.vertexCount] = flags;
    ++r.vertexCount;
    --r.vertexRoom;
    changed(g);
}

void Drawing::setVertex(Index g, std::uint32_t i, Point3 p) {
    requireFinite(p);
    const GraphicRecord& r = records_[g];
    if (i >= r.vertexCount) throw EngineError("vertex index out of range");
    positions_[r.firstVertex + i] = p;
    changed(g);
}

// --- extras and regeneration -----------------------------------------------------------------

const GraphicExtra* Drawing::extra(Index g) const {
    return records_[g].flags & graphicflag::kExtra ? &extras_.at(g) : nullptr;
}

GraphicExtra& Drawing::ensureExtra(Index g) {
    GraphicExtra& e = extras_[g];  // first: the flag must never name an entry that is not there
    records_[g].flags |= graphicflag::kExtra;
    return e;
}

const Curve* Drawing::curve(Index g) const {
    return records_[g].flags & graphicflag::kCurve ? &curves_.at(g) : nullptr;
}

void Drawing::setCurve(Index g, Curve c) {
    requireFinite(c);
    curves_[g] = std::move(c);  // first: the flag must never name an entry that is not there
    records_[g].flags |= graphicflag::kCurve;
    changed(g);
}

void Drawing::clearCurve(Index g) {
    if (!(records_[g].flags & graphicflag::kCurve)) return;
    records_[g].flags &= static_cast<std::uint8_t>(~graphicflag::kCurve);
    curves_.erase(g);
    changed(g);
}

Index Drawing::addCurve(Container where, Curve c, std::span<const Point3> vertices, GraphicId id) {
    requireFinite(c);
    for (const Point3& p : vertices) requireFinite(p);
    if (vertices.size() > kMaxVertices) throw EngineError("the drawing has too many vertices");
    const Index g = addGraphic(where, typeNames_[kTypeGraphic], id);
    reserveVertices(g, static_cast<std::uint32_t>(vertices.size()));
    for (const Point3& p : vertices) addVertex(g, p);
    setCurve(g, std::move(c));
    return g;
}

// --- block references ------------------------------------------------------------------------

namespace {
void requireFinite(const BlockReference& r) {
    for (const double v : {r.scale.x, r.scale.y, r.scale.z, r.rotation, r.normal.x, r.normal.y,
                           r.normal.z, r.columnSpacing, r.rowSpacing})
        if (!std::isfinite(v)) throw EngineError("a block reference's values must be finite");
    if (r.columns < 1 || r.rows < 1)
        throw EngineError("a block reference has at least one column and one row");
}
}  // namespace

Index Drawing::addReference(Container where, BlockReference reference, Point3 at,
                            std::string_view type, GraphicId id) {
    if (reference.block != kNone && reference.block >= blocks_.size())
        throw EngineError("the block has been deleted");
    requireFinite(reference);
    if (!isFinite(at)) throw EngineError("a block reference's insertion point must be finite");
    const Index g = addGraphic(where, type, id);
    reserveVertices(g, 1);
    addVertex(g, at);
    references_[g] = reference;
    return g;
}

const BlockReference* Drawing::reference(Index g) const {
    if (references_.empty()) return nullptr;
    const auto found = references_.find(g);
    return found == references_.end() ? nullptr : &found->second;
}

void Drawing::setReference(Index g, BlockReference reference) {
    if (reference.block != kNone && reference.block >= blocks_.size())
        throw EngineError("the block has been deleted");
    requireFinite(reference);
    references_[g] = reference;
    changed(g);
}

void Drawing::forEachPlaced(Index g, const PlacedVisit& visit) const {
    walkReference(g, Placement{}, g, 0, visit);
}

void Drawing::walkReference(Index g, const Placement& outer, Index byBlock, int depth,
                            const PlacedVisit& visit) const {
    const BlockReference* ref = reference(g);
    if (ref == nullptr || ref->block >= blocks_.size() || depth >= kMaxReferenceDepth) return;
    // ByBlock values inside take this reference's, unless it has them ByBlock itself.
    const Index own = depth > 0 && style(g).color.kind() == Color::Kind::ByBlock ? byBlock : g;
    const GraphicRecord& r = records_[g];
    const Point3 at = r.vertexCount > 0 ? positions_[r.firstVertex] : Point3{};
    const BlockReference kept = *ref;
    const auto roots = blocks_[kept.block].roots;
    std::vector<Index> stack;
    for (std::int32_t row = 0; row < kept.rows; ++row)
        for (std::int32_t column = 0; column < kept.columns; ++column) {
            const Placement placed = outer * kept.placement(at, column, row);
            stack.assign(roots.rbegin(), roots.rend());
            while (!stack.empty()) {
                const Index h = stack.back();
                stack.pop_back();
                // An attribute's definition shows in the block only; the references'
                // attributes are their own children.
                if ((records_[h].flags & graphicflag::kFree) ||
                    typeNames_[records_[h].type] == "ATTDEF")
                    continue;
                if (reference(h) != nullptr)
                    walkReference(h, placed, own, depth + 1, visit);
                else
                    visit(h, placed, own);
                const auto kids = children(Container::graphic(h));
                stack.insert(stack.end(), kids.rbegin(), kids.rend());
            }
        }
}

bool Drawing::isParametric(Index g) const {
    const GraphicExtra* e = extra(g);
    return e && !e->regenMethod.empty();
}

void Drawing::regenerate(Index g) {
    if (isParametric(g) && regen_) {
        if (extra(g)->regenerating) return;
        const GraphicId id = records_[g].id;
        ensureExtra(g).regenerating = true;
        // The handler may change anything, even remove g; look it up again afterwards.
        struct Reset {
            Drawing& d;
            GraphicId id;
            ~Reset() {
                const Index again = d.findAny(id);
                if (again != kNone && (d.records_[again].flags & graphicflag::kExtra))
                    d.extras_.at(again).regenerating = false;
            }
        } reset{*this, id};
        const bool wasModified = modified_;
        const std::vector<NodeContent> before = contentOf(*this, g);
        regen_(*this, g);
        const Index again = find(id);
        if (again != kNone) {
            changed(again);
            if (contentOf(*this, again) == before) modified_ = wasModified;
        }
        return;
    }
    // Extents are derived: refreshing them is no change to save.
    const bool wasModified = modified_;
    changed(g);
    modified_ = wasModified;
}

std::int32_t Drawing::lockRegen(Index g) {
    GraphicExtra& e = ensureExtra(g);
    const std::int32_t before = e.regenLock;
    if (e.regenLock < std::numeric_limits<std::int32_t>::max()) ++e.regenLock;
    return before;
}

void Drawing::unlockRegen(Index g, std::int32_t count) {
    if (count < 0) throw EngineError("the unlock count must not be negative");
    GraphicExtra& e = ensureExtra(g);
    e.regenLock = count >= e.regenLock ? 0 : e.regenLock - count;
}

void Drawing::update(Index g) {
    changed(g);
}

void Drawing::changed(Index g) {
    ++revision_;
    modified_ = true;
    const Index top = root(g);
    if (records_[top].drawn()) pickIndex_->touch(top);
}

// --- extents ---------------------------------------------------------------------------------

void Drawing::textCorners(Index g, Point3 out[4]) const {
    static const GraphicExtra none;
    const GraphicExtra* e = extra(g);
    textCorners(g, e ? *e : none, out);
}

void Drawing::textCorners(Index g, const GraphicExtra& x, Point3 out[4]) const {
    const GraphicRecord& r = records_[g];
    const Point3 p = r.vertexCount > 0 ? positions_[r.firstVertex] : Point3{};
    const GraphicExtra* e = &x;
    const TextFormat& f = x.textFormat;
    const double h = e ? std::abs(e->textHeight) : 0;
    // Without the font's measures: characters at most about 0.9 of the capitals' height wide,
    // lines 5/3 of it apart, the longest line (or the reference width it wraps at) setting the
    // width.
    std::size_t lines = 1, longest = 0, run = 0;
    if (e)
        for (std::size_t i = 0; i <= e->text.size(); ++i) {
            if (i == e->text.size() || e->text[i] == '\n') {
                longest = std::max(longest, run);
                run = 0;
                if (i < e->text.size()) ++lines;
            } else if ((static_cast<unsigned char>(e->text[i]) & 0xC0) != 0x80) {
                ++run;
            }
        }
    double w = 0.9 * h * f.widthFactor * static_cast<double>(longest);
    if (f.paragraphs && f.referenceWidth > 0) w = std::min(w, f.referenceWidth);
    const double tall = h + static_cast<double>(lines - 1) * h * 5 / 3 * f.lineSpacing;
    double rot = e ? e->rotation : 0;
    double x0 = 0, y0 = 0;  // the box's lower left corner from the point, along and across
    if (f.paragraphs) {
        const int row = (f.attachment - 1) / 3, column = (f.attachment - 1) % 3;
        x0 = -w * column / 2;
        y0 = row == 0 ? -tall : row == 1 ? -tall / 2 : 0;
    } else if (f.align == TextAlign::Aligned || f.align == TextAlign::Fit) {
        const Point3 d = f.alignPoint - p;
        if (d.x != 0 || d.y != 0) {
            w = std::hypot(d.x, d.y);
            rot = std::atan2(d.y, d.x);
        }
    } else {
        x0 = f.align == TextAlign::Center || f.align == TextAlign::Middle ? -w / 2
             : f.align == TextAlign::Right                                ? -w
                                                                          : 0;
        y0 = f.align == TextAlign::Middle || f.baseline == TextBaseline::Middle ? -h / 2
             : f.baseline == TextBaseline::Top                                  ? -h
                                                                                : 0;
        y0 -= tall - h;  // further lines go below the first
    }
    const Point3 along{std::cos(rot), std::sin(rot), 0};
    const Point3 across{-std::sin(rot), std::cos(rot), 0};
    const Point3 corner = p + along * x0 + across * y0;
    out[0] = corner;
    out[1] = corner + along * w;
    out[2] = corner + along * w + across * tall;
    out[3] = corner + across * tall;
}

template <class F>
void Drawing::forEachPoint(Index g, F&& f) const {
    const GraphicRecord& r = records_[g];
    if (r.curved()) {
        // The corners of the curve's box, which projections of any view take in.
        const Box3 b = curveBox(curves_.at(g), vertices(g));
        if (b.empty()) return;
        for (int k = 0; k < 8; ++k)
            f(Point3{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y,
                     k & 4 ? b.max.z : b.min.z});
        return;
    }
    for (std::uint32_t i = 0; i < r.vertexCount; ++i) f(positions_[r.firstVertex + i]);
    if (r.type == kTypeText) {
        Point3 c[4];
        textCorners(g, c);
        for (const Point3& p : c) f(p);
    }
}

template <class F>
void Drawing::forEachDrawnPoint(Index g, F&& f) const {
    forEachPoint(g, f);
    if (reference(g) == nullptr) return;
    forEachPlaced(g, [&](Index h, const Placement& placed, Index) {
        forEachPoint(h, [&](Point3 p) { f(placed.apply(p)); });
    });
}

Box3 Drawing::extents(Index top) const {
    Box3 box;
    if (records_[top].children == kNone) {
        forEachDrawnPoint(top, [&](Point3 p) { box.add(p); });
        return box;
    }
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        forEachDrawnPoint(g, [&](Point3 p) { box.add(p); });
        const auto kids = children(Container::graphic(g));
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
    return box;
}

Box3 Drawing::extents() const {
    Box3 box;
    for (Index g = 0; g < records_.size(); ++g)
        if (records_[g].drawn()) forEachDrawnPoint(g, [&](Point3 p) { box.add(p); });
    return box;
}

ViewBox Drawing::viewExtents(const Projection& projection) const {
    KeptViewExtents& kept = viewExtents_;
    const Projection& pr = kept.projection;
    if (kept.revision == revisionBesidesSelection() && pr.origin == projection.origin &&
        pr.right == projection.right && pr.up == projection.up &&
        pr.direction == projection.direction)
        return kept.box;
    ViewBox box;
    for (Index g = 0; g < records_.size(); ++g) {
        if (!records_[g].drawn()) continue;
        forEachDrawnPoint(g, [&](Point3 p) {
            const ViewPoint v = projection.toView(p);
            box.add(v.x, v.y);
        });
    }
    kept = {revisionBesidesSelection(), projection, box};
    return box;
}

// --- layouts ---------------------------------------------------------------------------------

const Layout* Drawing::findLayout(std::string_view name) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const Layout& l : layouts_)
        if (l.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), l.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &l;
    return nullptr;
}

// --- blocks ----------------------------------------------------------------------------------

void Drawing::checkBlockName(const std::string& name) const {
    if (name.empty()) throw EngineError("a block name must not be empty");
    if (blockNames_.contains(name))
        throw EngineError("a block named \"" + name + "\" already exists");
}

Index Drawing::addEmptyBlock(std::string name) {
    checkBlockName(name);
    const auto b = static_cast<Index>(blocks_.size());
    blocks_.push_back(Block{BlockId{nextBlockId_}, std::move(name), {}});
    try {
        blockNames_.emplace(blocks_.back().name, b);
    } catch (...) {
        blocks_.pop_back();
        throw;
    }
    ++nextBlockId_;
    ++revision_;
    modified_ = true;
    return b;
}

Index Drawing::addBlock(std::string name, Index source) {
    if (source >= records_.size() || !live(records_[source]))
        throw EngineError("the graphic has been deleted");
    checkBlockName(name);
    const Index b = addEmptyBlock(std::move(name));
    try {
        copyGraphic(source, Container::block(b));
    } catch (...) {
        clearChildren(Container::block(b));
        blockNames_.erase(blocks_.back().name);
        blocks_.pop_back();
        --nextBlockId_;
        throw;
    }
    return b;
}

// Blocks are only ever added at the end, with the next id: block b has id b + 1.
Index Drawing::findBlock(BlockId id) const noexcept {
    const auto b = static_cast<std::size_t>(id.value()) - 1;
    return b < blocks_.size() && blocks_[b].id == id ? static_cast<Index>(b) : kNone;
}

Index Drawing::findBlock(std::string_view name) const noexcept {
    const auto found = blockNames_.find(name);
    return found == blockNames_.end() ? kNone : found->second;
}

// --- undo ------------------------------------------------------------------------------------

UndoId Drawing::openUndoRecord(std::string caption) {
    discardRedo();
    undoRecords_.push_back(UndoRecord{UndoId{nextUndoId_++}, std::move(caption), {}, false, false});
    return undoRecords_.back().id;
}

UndoRecord* Drawing::findUndo(UndoId id) noexcept {
    for (UndoRecord& r : undoRecords_)
        if (r.id == id) return &r;
    return nullptr;
}

UndoRecord& Drawing::openRecord(UndoId id) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    return *r;
}

const UndoRecord* Drawing::undoRecord(UndoId id) const noexcept {
    return const_cast<Drawing*>(this)->findUndo(id);
}

void Drawing::addToUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    if (!r->recorded.insert(records_[g].id).second) return;
    r->entries.push_back({records_[g].id, GraphicId{}, 0});
}

void Drawing::removeUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    setSelected(g, false);
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, true};
    takeOut(e);
    r->recorded.insert(e.graphic);
    r->entries.push_back(e);
    ++revision_;
    modified_ = true;
}

void Drawing::keepPropertiesUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, false, graphicProperties(g)};
    e.style = styleIndex(g);
    const GraphicExtra& x = *extra(g);  // made by graphicProperties
    e.textStyle = x.textStyle;
    e.textFormat = x.textFormat;
    r->recorded.insert(e.graphic);
    r->entries.push_back(std::move(e));
}

void Drawing::keepGeometryUnderUndoRecord(UndoId id, Index g) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    if (r->closed) throw EngineError("the undo record is closed");
    if (records_[g].flags & graphicflag::kInBlock)
        throw EngineError("a graphic of a block definition cannot be recorded for undo");
    UndoRecord::Entry e{records_[g].id, GraphicId{}, 0, false};
    e.geometry = geometryOf(g);
    r->recorded.insert(e.graphic);
    r->entries.push_back(std::move(e));
}

void Drawing::keepLayerUnderUndoRecord(UndoId id, Index layer) {
    UndoRecord& r = openRecord(id);
    if (layer >= layers_.size()) throw EngineError("the layer is not in the drawing");
    if (!r.currentLayer) r.currentLayer = currentLayer_;
    for (const UndoRecord::LayerEntry& kept : r.layers)
        if (kept.layer == layer) return;
    r.layers.push_back({layer, layers_[layer]});
}

void Drawing::swapLayers(UndoRecord& r) {
    for (UndoRecord::LayerEntry& e : r.layers) {
        // Not through replaceLayer: the entry was valid when kept and its name is its own.
        Layer now = layers_[e.layer];
        layers_.replace(e.layer, std::move(e.before));
        e.before = std::move(now);
    }
    if (r.currentLayer) std::swap(*r.currentLayer, currentLayer_);
}

bool Drawing::layersUnchanged(const UndoRecord& r) const {
    return (!r.currentLayer || *r.currentLayer == currentLayer_) &&
           std::all_of(r.layers.begin(), r.layers.end(), [&](const UndoRecord::LayerEntry& e) {
               return e.before == layers_[e.layer];
           });
}

std::size_t Drawing::removeSelectedUnderUndoRecord(UndoId id) {
    UndoRecord& r = openRecord(id);
    const std::size_t first = r.entries.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < topLevel_.size(); ++i) {
        const Index g = topLevel_[i];
        if (!records_[g].selected()) {
            topLevel_[kept++] = g;
            continue;
        }
        setSelected(g, false);
        pickIndex_->touch(g);
        setSubtreeFlag(g, graphicflag::kRemoved, true);
        r.recorded.insert(records_[g].id);
        r.entries.push_back({records_[g].id, GraphicId{}, static_cast<std::uint32_t>(i), true});
    }
    topLevel_.resize(kept);
    // As if taken out one by one from the last: each at the position it had.
    std::reverse(r.entries.begin() + static_cast<std::ptrdiff_t>(first), r.entries.end());
    const std::size_t removed = r.entries.size() - first;
    if (removed > 0) {
        ++revision_;
        modified_ = true;
    }
    return removed;
}

namespace {
bool topLevelRemoval(const UndoRecord::Entry& e) {
    return e.removal && !e.geometry && !e.properties && e.parent.isNone();
}
}  // namespace

std::size_t Drawing::removalRunStart(std::span<const UndoRecord::Entry> entries, std::size_t k) {
    std::size_t from = k + 1;
    while (from > 0 && topLevelRemoval(entries[from - 1])) --from;
    return from;
}

std::size_t Drawing::removalRunEnd(std::span<const UndoRecord::Entry> entries, std::size_t k) {
    std::size_t to = k;
    while (to < entries.size() && topLevelRemoval(entries[to])) ++to;
    return to;
}

bool Drawing::putBackRun(std::span<const UndoRecord::Entry> run) {
    // Put back last first; one pass holds when each goes after the one before it.
    std::vector<Index> back;
    back.reserve(run.size());
    for (std::size_t i = run.size(); i-- > 0;) {
        const Index g = findAny(run[i].graphic);
        if (g == kNone || !(records_[g].flags & graphicflag::kRemoved)) return false;
        if (i + 1 < run.size() && run[i].position <= run[i + 1].position) return false;
        back.push_back(g);
    }
    const std::size_t total = topLevel_.size() + back.size();
    if (run.front().position >= total) return false;
    std::vector<Index> merged;
    merged.reserve(total);
    std::size_t next = 0, survivor = 0;
    for (std::size_t at = 0; at < total; ++at) {
        if (next < back.size() && run[run.size() - 1 - next].position == at)
            merged.push_back(back[next++]);
        else
            merged.push_back(topLevel_[survivor++]);
    }
    topLevel_ = std::move(merged);
    for (const Index g : back) {
        setSubtreeFlag(g, graphicflag::kRemoved, false);
        records_[g].parent = kNone;
        changed(g);
    }
    return true;
}

bool Drawing::takeOutRun(std::span<UndoRecord::Entry> run) {
    // One by one in order, each would be taken from where it is now when they lie last first.
    std::unordered_map<Index, std::size_t> runOf;
    runOf.reserve(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Index g = find(run[i].graphic);
        if (g == kNone || records_[g].parent != kNone ||
            (records_[g].flags & graphicflag::kInBlock) || !runOf.emplace(g, i).second)
            return false;
    }
    std::vector<std::uint32_t> position(run.size(), 0);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < topLevel_.size(); ++i)
        if (const auto it = runOf.find(topLevel_[i]); it != runOf.end()) {
            position[it->second] = static_cast<std::uint32_t>(i);
            ++seen;
        }
    if (seen != run.size()) return false;
    for (std::size_t i = 1; i < run.size(); ++i)
        if (position[i] >= position[i - 1]) return false;
    std::erase_if(topLevel_, [&](Index g) { return runOf.contains(g); });
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Index g = find(run[i].graphic);
        run[i].position = position[i];
        pickIndex_->touch(g);
        setSubtreeFlag(g, graphicflag::kRemoved, true);
    }
    return true;
}

UndoRecord::Entry::Geometry Drawing::geometryOf(Index g) const {
    UndoRecord::Entry::Geometry geometry;
    const GraphicRecord& r = records_[g];
    geometry.vertices.assign(positions_.begin() + r.firstVertex,
                             positions_.begin() + r.firstVertex + r.vertexCount);
    if (const Curve* c = curve(g)) geometry.curve = *c;
    if (const BlockReference* ref = reference(g)) geometry.reference = *ref;
    if (const GraphicExtra* e = extra(g)) {
        geometry.rotation = e->rotation;
        geometry.textHeight = e->textHeight;
        geometry.textFormat = e->textFormat;
    }
    return geometry;
}

void Drawing::swapGeometry(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return;
    UndoRecord::Entry::Geometry now = geometryOf(g);
    const GraphicRecord& r = records_[g];
    const std::size_t n = std::min<std::size_t>(r.vertexCount, e.geometry->vertices.size());
    std::copy_n(e.geometry->vertices.begin(), n, positions_.begin() + r.firstVertex);
    if (e.geometry->curve && curve(g)) setCurve(g, *e.geometry->curve);
    if (e.geometry->reference && reference(g)) references_[g] = *e.geometry->reference;
    if (extra(g)) {
        GraphicExtra& x = ensureExtra(g);
        x.rotation = e.geometry->rotation;
        x.textHeight = e.geometry->textHeight;
        x.textFormat = e.geometry->textFormat;
    }
    e.geometry = std::move(now);
    changed(g);
}

void Drawing::closeUndoRecord(UndoId id) {
    UndoRecord* r = findUndo(id);
    if (!r) throw EngineError("the undo record has been discarded");
    r->closed = true;
    const bool kept = !r->entries.empty() || !r->layers.empty() || r->currentLayer;
    const bool unchanged =
        kept && layersUnchanged(*r) &&
        std::all_of(r->entries.begin(), r->entries.end(), [&](auto& e) {
            const Index g = find(e.graphic);
            return e.properties && g != kNone && *e.properties == graphicProperties(g) &&
                   e.style == styleIndex(g) && e.textStyle == extra(g)->textStyle &&
                   e.textFormat == extra(g)->textFormat;
        });
    if (unchanged) std::erase_if(undoRecords_, [id](const UndoRecord& u) { return u.id == id; });
}

bool Drawing::undoRecordOpen() const noexcept {
    return std::any_of(undoRecords_.begin(), undoRecords_.end(),
                       [](const UndoRecord& r) { return !r.closed; });
}

Index Drawing::swapProperties(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return kNone;
    std::swap(*e.properties, graphicProperties(g));
    GraphicExtra& x = ensureExtra(g);
    std::swap(e.textStyle, x.textStyle);
    std::swap(e.textFormat, x.textFormat);
    const std::uint32_t style = styleIndex(g);
    setStyleIndex(g, e.style);
    e.style = style;
    changed(g);
    return g;
}

void Drawing::takeOut(UndoRecord::Entry& e) {
    const Index g = find(e.graphic);
    if (g == kNone) return;
    const GraphicRecord& r = records_[g];
    e.parent = r.parent == kNone ? GraphicId{} : records_[r.parent].id;
    const bool top = r.parent == kNone;
    if (top) pickIndex_->touch(g);
    e.position = detach(g);
    setSubtreeFlag(g, graphicflag::kRemoved, true);
    if (!top) changed(records_[g].parent);
}

void Drawing::putBack(const UndoRecord::Entry& e) {
    const Index g = findAny(e.graphic);
    if (g == kNone || !(records_[g].flags & graphicflag::kRemoved)) return;
    Container where = Container::topLevel();
    if (!e.parent.isNone()) {
        const Index p = find(e.parent);
        if (p == kNone) return;  // its parent is gone: it stays out
        where = Container::graphic(p);
    }
    setSubtreeFlag(g, graphicflag::kRemoved, false);
    attach(g, where, e.position);
    changed(g);
}

std::int32_t Drawing::undo(std::int32_t count) {
    if (count < 0) throw EngineError("the count must not be negative");
    std::int32_t done = 0;
    std::vector<GraphicId> rebuild;
    for (std::size_t i = undoRecords_.size(); i-- > 0 && done < count;) {
        UndoRecord& rec = undoRecords_[i];
        if (!rec.closed || rec.undone) continue;
        std::size_t runTried = rec.entries.size();  // a run's end that could not go at once
        for (std::size_t k = rec.entries.size(); k-- > 0;) {
            UndoRecord::Entry& e = rec.entries[k];
            if (const std::size_t from = k < runTried ? removalRunStart(rec.entries, k) : k + 1;
                from + kBatchRun <= k + 1) {
                if (putBackRun(std::span(rec.entries).subspan(from, k + 1 - from))) {
                    k = from;
                    continue;
                }
                runTried = from;
            }
            if (e.geometry) {
                swapGeometry(e);
            } else if (e.properties) {
                if (swapProperties(e) != kNone) rebuild.push_back(e.graphic);
            } else if (e.removal) {
                putBack(e);
            } else {
                takeOut(e);
            }
        }
        swapLayers(rec);
        rec.undone = true;
        redoStack_.push_back(rec.id);
        ++done;
    }
    if (done > 0) {
        ++revision_;
        modified_ = true;
    }
    regenerateAll(rebuild);
    return done;
}

std::int32_t Drawing::redo(std::int32_t count) {
    if (count < 0) throw EngineError("the count must not be negative");
    std::int32_t done = 0;
    std::vector<GraphicId> rebuild;
    while (done < count && !redoStack_.empty()) {
        UndoRecord* rec = findUndo(redoStack_.back());
        redoStack_.pop_back();
        if (!rec) continue;
        std::size_t runTried = 0;  // a run's end that could not go at once
        for (std::size_t k = 0; k < rec->entries.size(); ++k) {
            UndoRecord::Entry& e = rec->entries[k];
            if (const std::size_t to = k >= runTried ? removalRunEnd(rec->entries, k) : k;
                k + kBatchRun <= to) {
                if (takeOutRun(std::span(rec->entries).subspan(k, to - k))) {
                    k = to - 1;
                    continue;
                }
                runTried = to;
            }
            if (e.geometry) {
                swapGeometry(e);
            } else if (e.properties) {
                if (swapProperties(e) != kNone) rebuild.push_back(e.graphic);
            } else if (e.removal) {
                takeOut(e);
            } else {
                putBack(e);
            }
        }
        swapLayers(*rec);
        rec->undone = false;
        ++done;
    }
    if (done > 0) {
        ++revision_;
        modified_ = true;
    }
    regenerateAll(rebuild);
    return done;
}

void Drawing::regenerateAll(const std::vector<GraphicId>& graphics) {
    // After the records are done with: a regen method may call back into the drawing.
    for (const GraphicId id : graphics)
        if (const Index g = find(id); g != kNone) regenerate(g);
}

bool Drawing::canUndo() const noexcept {
    return std::any_of(undoRecords_.begin(), undoRecords_.end(),
                       [](const UndoRecord& r) { return r.closed && !r.undone; });
}

void Drawing::discardRedo() {
    for (const UndoId id : redoStack_) {
        UndoRecord* rec = findUndo(id);
        if (!rec) continue;
        for (const auto& e : rec->entries) {
            const Index g = findAny(e.graphic);
            if (g != kNone && (records_[g].flags & graphicflag::kRemoved)) freeSubtree(g);
        }
        rec->entries.clear();
        rec->recorded.clear();
    }
    if (!redoStack_.empty())
        std::erase_if(undoRecords_, [](const UndoRecord& r) { return r.undone; });
    redoStack_.clear();
}

// --- views -----------------------------------------------------------------------------------

ViewId Drawing::addView() {
    auto v = std::make_unique<View>();
    v->id = ViewId{nextViewId_++};
    v->space = tileMode();
    views_.push_back(std::move(v));
    return views_.back()->id;
}

View* Drawing::view(ViewId id) noexcept {
    for (auto& v : views_)
        if (v->id == id) return v.get();
    return nullptr;
}

const View* Drawing::view(ViewId id) const noexcept {
    return const_cast<Drawing*>(this)->view(id);
}

bool Drawing::closeView(ViewId id) {
    return std::erase_if(views_, [id](const auto& v) { return v->id == id; }) > 0;
}

// --- picking ---------------------------------------------------------------------------------

void Drawing::preparePicking() const {
    if (children(Container::topLevel()).size() >= PickIndex::kBackgroundFrom)
        pickIndex_->prepare(*this);
}

std::vector<PickCandidate> Drawing::pick(const Projection& projection, double vx, double vy,
                                         double radius, std::size_t limit) const {
    if (!std::isfinite(vx) || !std::isfinite(vy) || !(radius >= 0) || !std::isfinite(radius))
        throw EngineError("the pick point and radius must be finite numbers");
    return pickIndex_->pick(*this, projection, vx, vy, radius, limit);
}

PickCandidate Drawing::measure(Index top, const Projection& projection, double vx,
                               double vy) const {
    PickCandidate best;
    best.graphic = top;
    best.distance2 = std::numeric_limits<double>::infinity();
    double vertexBest = std::numeric_limits<double>::infinity();
    // `placed`: a graphic a reference draws, through the reference's placement. Its vertices
    // are no pick targets of their own: the reference's insertion point is.
    auto one = [&](Index g, const Placement* placed) {
        const GraphicRecord& r = records_[g];
        auto view = [&](Point3 p) { return projection.toView(placed ? placed->apply(p) : p); };
        double px = 0, py = 0;
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const ViewPoint v = view(positions_[r.firstVertex + i]);
            const double d2 = (v.x - vx) * (v.x - vx) + (v.y - vy) * (v.y - vy);
            if (!r.curved()) best.distance2 = std::min(best.distance2, d2);
            if (i > 0 && !r.curved() && (vertexFlags_[r.firstVertex + i] & vertexflag::kPenDown))
                best.distance2 =
                    std::min(best.distance2, segmentDistance2(vx, vy, px, py, v.x, v.y));
            if (!placed && !r.cosmetic() && d2 < vertexBest) {
                vertexBest = d2;
                best.vertexGraphic = g;
                best.vertex = i;
            }
            px = v.x;
            py = v.y;
        }
        if (r.curved()) {
            // Chords within a millionth of the curve's size: far closer than any pick radius.
            const Curve& curve = curves_.at(g);
            std::vector<Point3> points;
            tessellate(curve, vertices(g), 1e-6 * curveSize(curve, vertices(g)), points);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const ViewPoint v = view(points[i]);
                if (i == 0)
                    best.distance2 =
                        std::min(best.distance2, (v.x - vx) * (v.x - vx) + (v.y - vy) * (v.y - vy));
                else
                    best.distance2 =
                        std::min(best.distance2, segmentDistance2(vx, vy, px, py, v.x, v.y));
                px = v.x;
                py = v.y;
            }
        }
        if (r.type == kTypeText) {
            Point3 c[4];
            textCorners(g, c);
            double x[4], y[4];
            for (int k = 0; k < 4; ++k) {
                const ViewPoint v = view(c[k]);
                x[k] = v.x;
                y[k] = v.y;
            }
            // Inside the box is distance 0; outside, the nearest edge.
            bool inside = false;
            for (int k = 0, j = 3; k < 4; j = k++)
                if ((y[k] > vy) != (y[j] > vy) &&
                    vx < (x[j] - x[k]) * (vy - y[k]) / (y[j] - y[k]) + x[k])
                    inside = !inside;
            if (inside) best.distance2 = 0;
            for (int k = 0, j = 3; k < 4; j = k++)
                best.distance2 =
                    std::min(best.distance2, segmentDistance2(vx, vy, x[j], y[j], x[k], y[k]));
        }
    };
    auto withPlaced = [&](Index g) {
        one(g, nullptr);
        if (reference(g) != nullptr)
            forEachPlaced(g, [&](Index h, const Placement& placed, Index) { one(h, &placed); });
    };
    if (records_[top].children == kNone) {
        withPlaced(top);
        return best;
    }
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        withPlaced(g);
        const auto kids = children(Container::graphic(g));
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
    return best;
}

}  // namespace quillex::engine
