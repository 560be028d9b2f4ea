/*
 * Keeps a drawing's graphics as records addressed by index, their vertices as slices of two
 * parallel arrays, and rarer data such as text, curves and block references in maps beside them.
 * Adding a graphic claims an id, takes a record, maps the id to it and hangs it in a container;
 * its vertices follow through addVertex, which relocates the slice when it is full. Removal
 * unhooks a graphic and frees its whole subtree, leaving record slots for reuse and holes in the
 * vertex arrays that a later reserveVertices may compact. Pick queries go to an index, while
 * measure works out the distance to one graphic and its children.
 */
#include "quillex/engine/drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quillex/engine/error.h"
#include "quillex/engine/pickindex.h"

namespace quillex::engine {

namespace {

// Array positions are narrowed to Index by casts that check nothing, so the methods that grow the
// vertex arrays compare against this limit first.
constexpr std::size_t kMaxVertices = std::size_t{1} << 31;
constexpr std::size_t kMaxGraphics = std::size_t{1} << 30;

void requireFinite(Point3 p) {
    if (!isFinite(p)) throw EngineError("coordinates must be finite numbers");
}

// Covers the curve's scalars, its four number lists, its fit points and both tangents. Empty lists
// pass, since all_of is true for an empty range.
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

// Gives each Drawing in the process its own instance number, starting at 1. Relaxed order is
// enough because only the uniqueness of the number counts; no other data is published through it.
std::atomic<std::uint64_t> drawingsMade{0};

// Describes the unused tail of a vector's buffer as raw bytes, cut to the spare capacity: size 90,
// capacity 100 and n 30 give 10 elements. The span points into the vector's buffer, so it is stale
// once the vector reallocates.
template <class T, class Allocator>
std::span<const std::byte> roomIn(const std::vector<T, Allocator>& v, std::size_t n) {
    n = std::min(n, v.capacity() - v.size());
    return {reinterpret_cast<const std::byte*>(v.data() + v.size()), n * sizeof(T)};
}
}  // namespace

Drawing::Drawing()
    : instance_(drawingsMade.fetch_add(1, std::memory_order_relaxed) + 1),
      pickIndex_(std::make_unique<PickIndex>()) {
    // The order is fixed: kTypeGraphic and kTypeText are positions in this list, and measure
    // recognises text by that number.
    typeNames_ = {"GRAPHIC", "TEXT"};
    properties_.add("TileMode", Value::i2(1));
    addFixedTableEntries();
}

Drawing::~Drawing() = default;

void Drawing::finishPreparingPicking() const {
    pickIndex_->finishPreparing();
}

// A drawing without the TileMode property counts as paper space.
SpaceMode Drawing::tileMode() const {
    const Property* p = properties_.get("TileMode");
    return p && p->value.number(1) == 1 ? SpaceMode::Model : SpaceMode::Paper;
}

void Drawing::reserve(std::size_t graphics, std::size_t vertices) {
    // With room for edits beyond, so the first graphic added after a load moves no array (the
    // room is address space: its pages are touched only when used).
    graphics = std::min(graphics + graphics / 4 + 1024, kMaxGraphics);
    // For example, 8000 vertices become 8000 + 2000 + 2048 = 12048.
    vertices = std::min(vertices + vertices / 4 + 2048, kMaxVertices);
    reserveHuge(records_, graphics);
    reserveHuge(topLevel_, graphics);
    // While ids follow the records there is no id table to make room for. Its extra slot is number
    // 0, which no id uses.
    if (!idsFollowRecords_) reserveHuge(denseIds_, graphics + 1);
    reserveHuge(positions_, vertices);
    reserveHuge(vertexFlags_, vertices);
}

// The spans cover spare capacity as it stands now, so take them after reserve() and drop them when
// an array may have moved.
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
    // A removed graphic still owns its id, so findAny resolves it and this method hides it.
    // allocateId asks findAny instead, which keeps a removed graphic's id from being given out
    // again.
    const Index g = findAny(id);
    return g != kNone && (records_[g].flags & graphicflag::kRemoved) == 0 ? g : kNone;
}

Index Drawing::findAny(GraphicId id) const noexcept {
    if (id.value() <= 0) return kNone;
    if (idsFollowRecords_) {
        // Id 5 is looked for in record 4. Comparing the stored id as well rejects a freed record,
        // whose id has been cleared.
        const auto g = static_cast<std::size_t>(id.value()) - 1;
        return g < records_.size() && records_[g].id == id ? static_cast<Index>(g) : kNone;
    }
    if (static_cast<std::size_t>(id.value()) < denseIds_.size()) return denseIds_[id.value()];
    const auto it = sparseIds_.find(id);
    return it == sparseIds_.end() ? kNone : it->second;
}

// Checks or chooses an id but does not map it; the caller stores it in a record and then calls
// mapId. A wanted value of 0 means the next number after the largest one handed out.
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
    // A wanted id of 50 in a drawing that had reached 10 makes the next automatic id 51. The mark
    // does not fall when graphics are removed.
    maxId_ = std::max(maxId_, wanted);
    return GraphicId{wanted};
}

// Expects the record's id to be stored already. While record g has id g + 1 nothing is written, as
// findAny can compute the answer. Reusing a freed slot normally ends this: with five records and
// slot 2 freed, the new graphic gets id 6 in record 2, where 3 would be in step.
void Drawing::mapId(GraphicId id, Index g) {
    if (idsFollowRecords_) {
        if (static_cast<std::size_t>(id.value()) == std::size_t{g} + 1) return;
        // The first id out of step: from now on the maps hold every id.
        idsFollowRecords_ = false;
        // Records other than g still have id r + 1, so a table of size() + 1 slots holds them.
        // Record g is left out because its id may lie beyond that table; the code below places it.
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

// Takes the most recently freed slot before growing the array. Growing can move the records, so
// callers take a GraphicRecord reference only after this returns.
Index Drawing::allocateRecord() {
    if (!freeRecords_.empty()) {
        const Index g = freeRecords_.back();
        freeRecords_.pop_back();
        records_[g] = GraphicRecord{};
        // styleOf_ runs parallel to records_ once it is in use, and a reused slot must not inherit
        // the style of the graphic that was there.
        if (!styleOf_.empty()) styleOf_[g] = 0;
        return g;
    }
    if (records_.size() >= kMaxGraphics) throw EngineError("the drawing has too many graphics");
    if (!styleOf_.empty()) styleOf_.push_back(0);
    records_.emplace_back();
    return static_cast<Index>(records_.size() - 1);
}

// Names are appended and keep their position, so the number stored in a record stays valid. The
// match is exact, including case, and the search is linear.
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

// --- containers and graphics ----------------------------------------------------------------

std::vector<Index>& Drawing::childList(Container c) {
    // Unlike children(), this creates a list for a graphic that has none, so it is for callers
    // about to change the list. An index out of range makes at() throw.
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
        // A recycled list is already empty: freeSubtree clears it before putting it here.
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

// The result views the stored list itself, so adding or removing children of the container can
// invalidate it. A graphic without a list yields an empty span.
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

// A block's root graphics have no parent, just like top-level ones; the kInBlock flag tells them
// apart, and the block is then found by searching the root lists. The cost grows with the number
// of graphics in blocks, while the other cases answer at once.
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

// Inserts g and sets its parent, but neither takes it out of an earlier container nor adjusts
// kInBlock. A position past the end is cut to the end, so the largest uint32 appends.
void Drawing::attach(Index g, Container where, std::uint32_t position) {
    std::vector<Index>& list = childList(where);
    position = std::min<std::uint32_t>(position, static_cast<std::uint32_t>(list.size()));
    list.insert(list.begin() + position, g);
    records_[g].parent = where.kind == Container::Kind::Graphic ? where.index : kNone;
}

// Returns the place g had in the list, which attach accepts to put it back there. The record's
// parent and flags stay as they were. A result of 0 also stands for a graphic that was not in the
// list.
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

// The top level always passes. A parent graphic is refused when its slot is free and also when it
// is merely marked removed.
void Drawing::checkContainer(Container c) const {
    if (c.kind == Container::Kind::Block && c.index >= blocks_.size())
        throw EngineError("no such block");
    if (c.kind == Container::Kind::Graphic &&
        (c.index >= records_.size() || !live(records_[c.index])))
        throw EngineError("the graphic has been deleted");
}

// kFree marks a slot waiting for reuse with nothing in it; kRemoved marks a graphic that still has
// its id and data but is treated as gone.
bool Drawing::live(const GraphicRecord& r) {
    return (r.flags & (graphicflag::kFree | graphicflag::kRemoved)) == 0;
}

// The container, type and id are checked before a record is taken, so a refused id leaves no
// half-made graphic. The new graphic goes last in its container.
Index Drawing::addGraphic(Container where, std::string_view type, GraphicId id) {
    checkContainer(where);
    const std::uint16_t t = internType(type);
    const GraphicId newId = allocateId(id);
    // A nested graphic inherits the flag from its parent, so membership of a block can be read
    // from any depth without climbing to the root.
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
    // Both points are checked before anything is stored, so a bad second point cannot leave a line
    // with one vertex.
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
    // Type, parent and vertex room are not set here: this path relies on the defaults of a fresh
    // record, which allocateRecord provides for reused slots too.
    GraphicRecord& r = records_[g];
    r.id = newId;
    r.firstVertex = static_cast<Index>(positions_.size());
    r.vertexCount = 2;
    positions_.push_back(a);
    positions_.push_back(b);
    // The flag array must grow in step with positions_, since one offset addresses both.
    vertexFlags_.push_back(vertexflag::kDefault);
    vertexFlags_.push_back(vertexflag::kDefault);
    mapId(newId, g);
    ++liveCount_;
    topLevel_.push_back(g);
    changed(g);
    return g;
}

// The insertion point is the text's single vertex; the string, height and rotation go to the extra
// data. The numbers need only be finite, so a zero or negative height is accepted.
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

// A graphic without extra data shares one default format, so reading a format never creates an
// entry.
const TextFormat& Drawing::textFormat(Index g) const {
    static const TextFormat plain;
    const GraphicExtra* e = extra(g);
    return e ? e->textFormat : plain;
}

// The checks run before the write, so a refused format leaves the old one in place. A reference
// width or line spacing of 0 is allowed, but a width factor of 0 is not.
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
    // Setting the same format again reports no change. Setting the default on a graphic without
    // extra data also ends here and creates none.
    if (textFormat(g) == f) return;
    ensureExtra(g).textFormat = std::move(f);
    changed(g);
}

// Frees top and its descendants with an explicit stack, so deep nesting does not use up the call
// stack. It does not unlink top from its container: removeGraphic detaches it first, and
// clearChildren empties the container's list first.
void Drawing::freeSubtree(Index top) {
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        GraphicRecord& r = records_[g];
        // Keeps a slot from entering freeRecords_ twice, which would later give two graphics the
        // same record.
        if (r.flags & graphicflag::kFree) continue;
        if (r.children != kNone) {
            std::vector<Index>& kids = childLists_[r.children];
            // The children are copied to the stack before their list is emptied for reuse.
            stack.insert(stack.end(), kids.begin(), kids.end());
            kids.clear();
            kids.shrink_to_fit();
            freeChildLists_.push_back(r.children);
        }
        if (r.flags & graphicflag::kExtra) extras_.erase(g);
        if (r.flags & graphicflag::kCurve) curves_.erase(g);
        // References have no flag bit in the record, so they are erased by key whether or not
        // there is one.
        if (!references_.empty()) references_.erase(g);
        // The whole slice becomes a hole, unused room included. This must come before the next
        // line, because vertexCapacity looks up the entry erased there.
        vertexHoles_ += vertexCapacity(g);
        if (r.flags & graphicflag::kMoreVertexRoom) vertexCapacities_.erase(g);
        if (r.selected() && selectedCount_ > 0) --selectedCount_;
        // The id, like the flags tested above, has to be used before the record is reset below.
        releaseId(r.id);
        r = GraphicRecord{};
        r.flags = graphicflag::kFree;
        freeRecords_.push_back(g);
        --liveCount_;
    }
}

void Drawing::removeGraphic(Index g) {
    if (records_[g].parent == kNone) pickIndex_->touch(g);
    // Detaching comes first because it finds the container through the record's parent and flags,
    // which freeSubtree wipes.
    detach(g);
    freeSubtree(g);
    ++revision_;
    modified_ = true;
}

void Drawing::clearChildren(Container c) {
    checkContainer(c);
    std::vector<Index> list;
    // Swapping empties the container at once and leaves the loop with its own list to work
    // through.
    list.swap(childList(c));
    for (const Index g : list) freeSubtree(g);
    if (c.kind == Container::Kind::Graphic) {
        changed(c.index);
    } else {
        // With all top-level graphics gone, the pick index is dropped as a whole instead of being
        // told about each one.
        if (c.kind == Container::Kind::TopLevel) pickIndex_->invalidate();
        ++revision_;
        modified_ = true;
    }
}

// Climbs from g through its parents, so the cost is the nesting depth, not the size of the
// subtree. A graphic counts as part of its own subtree.
bool Drawing::inSubtree(Index g, Index top) const {
    for (Index i = g; i != kNone; i = records_[i].parent)
        if (i == top) return true;
    return false;
}

// Copies a graphic with its descendants and returns the topmost copy. Each job pairs a source
// graphic with the container its copy goes into; the children's jobs name the fresh copy as
// theirs.
Index Drawing::copyGraphic(Index source, Container where) {
    checkContainer(where);
    if (source >= records_.size() || !live(records_[source]))
        throw EngineError("the graphic has been deleted");
    // Otherwise the copy would become a descendant of the source, and the walk would meet its own
    // output and go on copying.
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
        // The name passed is a view into typeNames_ itself. That is sound because internType finds
        // it there and so does not grow the list.
        const Index copy = addGraphic(job.to, typeNames_[records_[job.from].type]);
        if (result == kNone) result = copy;
        // Only the cosmetic flag is carried over. The extra and curve flags are set by the calls
        // that store that data, and a copy does not start out selected.
        records_[copy].flags |= records_[job.from].flags & graphicflag::kCosmetic;
        setStyleIndex(copy, styleIndex(job.from));
        const std::uint32_t n = records_[job.from].vertexCount;
        reserveVertices(copy, n);
        for (std::uint32_t i = 0; i < n; ++i)
            addVertex(copy, vertex(job.from, i), vertexFlags(job.from, i));
        if (const GraphicExtra* from = extra(job.from)) {
            // Copied out first, because ensureExtra inserts into the map that `from` points into.
            // The reference below is copied out for the same reason.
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

// The early return keeps selectedCount_ exact when a graphic is selected twice. Selecting raises
// the revision but does not set modified_.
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

// Counts as one revision and one selection change, however many graphics were selected.
void Drawing::unselectAll() {
    if (selectedCount_ == 0) return;
    for (GraphicRecord& r : records_) r.flags &= ~graphicflag::kSelected;
    selectedCount_ = 0;
    ++revision_;
    ++selectionChanges_;
}

// Sets or clears the bits and nothing else: no counter, revision or pick index follows. Passing
// kSelected, for instance, would leave selectedCount_ out of step.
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

// --- vertices -------------------------------------------------------------------------------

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

// Counts the slots a graphic owns, filled or free: 3 vertices with room for 5 more give 8.
std::uint32_t Drawing::vertexCapacity(Index g) const {
    const GraphicRecord& r = records_[g];
    return r.flags & graphicflag::kMoreVertexRoom ? vertexCapacities_.at(g)
                                                  : r.vertexCount + r.vertexRoom;
}

// Up to 255 free slots are noted in the record; a graphic with more keeps its capacity aside
// and takes the next 255 from it as they are filled.
void Drawing::setVertexCapacity(Index g, std::uint32_t capacity) {
    GraphicRecord& r = records_[g];
    // The capacity must not be below the vertex count, or this unsigned difference wraps. With 10
    // vertices and a capacity of 1000 the room is 990, so 1000 is kept aside and the record notes
    // 255. Further calls come at 265, 520 and 775 vertices; at the last, 225 slots remain, the
    // record can hold that, and the entry is dropped.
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

// Makes room for a total of `capacity` vertices, not for that many more, and never shrinks. It can
// move this graphic's slice and, through compaction, those of others, so vertex spans and offsets
// read before the call may be stale after it.
void Drawing::reserveVertices(Index g, std::uint32_t capacity) {
    GraphicRecord& r = records_[g];
    const std::uint32_t had = vertexCapacity(g);
    if (capacity <= had) return;
    if (positions_.size() + capacity > kMaxVertices)
        throw EngineError("the drawing has too many vertices");
    const std::size_t end = positions_.size();
    // A slice of 4 slots at 100 in an array of 104 is extended to 108 for a capacity of 8, with no
    // copying and no hole. A graphic that owns no slots has no slice to extend, hence the test of
    // `had`.
    if (had > 0 && r.firstVertex + had == end) {
        // The last range grows in place.
        positions_.resize(r.firstVertex + capacity);
        vertexFlags_.resize(r.firstVertex + capacity);
    } else {
        positions_.resize(end + capacity);
        vertexFlags_.resize(end + capacity);
        // Only the filled slots are copied, and iterators are taken after the resize because it
        // may have moved the arrays.
        std::copy_n(positions_.begin() + r.firstVertex, r.vertexCount, positions_.begin() + end);
        std::copy_n(vertexFlags_.begin() + r.firstVertex, r.vertexCount,
                    vertexFlags_.begin() + end);
        vertexHoles_ += had;
        r.firstVertex = static_cast<Index>(end);
        const Index top = root(g);
        if (records_[top].drawn()) pickIndex_->touch(top);  // the index knew the old place
    }
    // The new capacity must be noted before compacting, which copies as many slots as
    // vertexCapacity reports.
    setVertexCapacity(g, capacity);
    // Both conditions matter: 6000 holes in 10000 slots trigger compaction, while 4000 in 5000 do
    // not, so small drawings are left alone and a copy of the arrays is made only when over half
    // of them is waste.
    if (vertexHoles_ > 4096 && vertexHoles_ > positions_.size() / 2) compactVertices();
}

// Rebuilds both arrays in record order without the holes. Each graphic keeps its spare room, so
// the capacities on record stay true and only firstVertex changes. Spare capacity made by
// reserve() is not carried over to the new arrays.
void Drawing::compactVertices() {
    std::vector<Point3> positions;
    std::vector<std::uint8_t> flags;
    // Sized for the slots in use, so the inserts need not reallocate while firstVertex values are
    // already being rewritten.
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
    // No room in the record means either that a stretch of 255 is used up, with more kept aside,
    // or that the slice is full. A full slice doubles, so capacities run 2, 4, 8, and adding many
    // vertices copies each one only a few times on average.
    if (records_[g].vertexRoom == 0) {
        const std::uint32_t capacity = vertexCapacity(g);
        if (capacity > records_[g].vertexCount)
            setVertexCapacity(g, capacity);  // the next stretch of the room kept aside
        else
            reserveVertices(g, std::max<std::uint32_t>(2, capacity * 2));
    }
    GraphicRecord& r = records_[g];
    // The slot already exists, as room is created by resizing. firstVertex is read only now
    // because the calls above may have moved the slice.
    positions_[r.firstVertex + r.vertexCount] = p;
    vertexFlags_[r.firstVertex + r.vertexCount] = flags;
    ++r.vertexCount;
    --r.vertexRoom;
    changed(g);
}

// Moves the point and leaves its flags as they are.
void Drawing::setVertex(Index g, std::uint32_t i, Point3 p) {
    requireFinite(p);
    const GraphicRecord& r = records_[g];
    if (i >= r.vertexCount) throw EngineError("vertex index out of range");
    positions_[r.firstVertex + i] = p;
    changed(g);
}

// --- extras and curves ----------------------------------------------------------------------

const GraphicExtra* Drawing::extra(Index g) const {
    // The flag answers for graphics without extra data, so they cost no map lookup.
    return records_[g].flags & graphicflag::kExtra ? &extras_.at(g) : nullptr;
}

// Does not report a change; a caller that edits the result does so, as setTextFormat does.
GraphicExtra& Drawing::ensureExtra(Index g) {
    GraphicExtra& e = extras_[g];  // first: the flag must never name an entry that is not there
    records_[g].flags |= graphicflag::kExtra;
    return e;
}

const Curve* Drawing::curve(Index g) const {
    return records_[g].flags & graphicflag::kCurve ? &curves_.at(g) : nullptr;
}

// The check comes first, so a refused curve leaves the present one untouched.
void Drawing::setCurve(Index g, Curve c) {
    requireFinite(c);
    curves_[g] = std::move(c);  // first: the flag must never name an entry that is not there
    records_[g].flags |= graphicflag::kCurve;
    changed(g);
}

void Drawing::clearCurve(Index g) {
    if (!(records_[g].flags & graphicflag::kCurve)) return;
    // The flag goes before the entry, the reverse of setCurve, so that it does not name a missing
    // entry here either.
    records_[g].flags &= static_cast<std::uint8_t>(~graphicflag::kCurve);
    curves_.erase(g);
    changed(g);
}

Index Drawing::addCurve(Container where, Curve c, std::span<const Point3> vertices, GraphicId id) {
    // The curve and its points are checked before the graphic exists, so bad input adds nothing.
    // The size test also guards the cast to 32 bits below.
    requireFinite(c);
    for (const Point3& p : vertices) requireFinite(p);
    if (vertices.size() > kMaxVertices) throw EngineError("the drawing has too many vertices");
    const Index g = addGraphic(where, typeNames_[kTypeGraphic], id);
    reserveVertices(g, static_cast<std::uint32_t>(vertices.size()));
    for (const Point3& p : vertices) addVertex(g, p);
    setCurve(g, std::move(c));
    return g;
}

// --- views ----------------------------------------------------------------------------------

ViewId Drawing::addView() {
    auto v = std::make_unique<View>();
    // Numbers only go up, so the id of a closed view does not come to mean another one.
    v->id = ViewId{nextViewId_++};
    v->space = tileMode();
    views_.push_back(std::move(v));
    return views_.back()->id;
}

// Views are held by pointer, so the result stays valid when other views are added, but not after
// closeView for this id.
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

// --- picking --------------------------------------------------------------------------------

void Drawing::preparePicking() const {
    // Only direct top-level graphics are counted; a few groups with many children stay below the
    // threshold.
    if (children(Container::topLevel()).size() >= PickIndex::kBackgroundFrom)
        pickIndex_->prepare(*this);
}

std::vector<PickCandidate> Drawing::pick(const Projection& projection, double vx, double vy,
                                         double radius, std::size_t limit) const {
    // Written as !(radius >= 0) so that NaN is refused together with negative values. A radius of
    // 0 is allowed.
    if (!std::isfinite(vx) || !std::isfinite(vy) || !(radius >= 0) || !std::isfinite(radius))
        throw EngineError("the pick point and radius must be finite numbers");
    return pickIndex_->pick(*this, projection, vx, vy, radius, limit);
}

// Finds the smallest squared distance from a view point to top, its descendants and whatever their
// references draw, and separately the nearest vertex that can be picked. Squares spare the roots,
// as only comparisons are needed. If there is nothing to measure, distance2 stays infinite.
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
            // A curve's vertices are not on its outline by necessity, so they do not count as
            // distance here; the tessellated points below do. They remain candidates for the
            // nearest vertex.
            if (!r.curved()) best.distance2 = std::min(best.distance2, d2);
            // The flag belongs to the vertex a segment ends at. With vertex 1 pen down and vertex
            // 2 pen up, the segment from 0 to 1 counts and the one from 1 to 2 does not.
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
                // px and py still hold the last vertex from the loop above, so the first point is
                // measured alone. This also covers a tessellation of a single point.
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
            // Counts the edges crossed by a ray from the point; an odd number means inside. j
            // trails k, giving the edges 3-0, 0-1, 1-2 and 2-3. The first test also ensures that
            // y[j] and y[k] differ, so the division is never by zero.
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
    // A reference is measured as a graphic of its own, for its insertion point, and then through
    // everything it places.
    auto withPlaced = [&](Index g) {
        one(g, nullptr);
        if (reference(g) != nullptr)
            forEachPlaced(g, [&](Index h, const Placement& placed, Index) { one(h, &placed); });
    };
    // A graphic without a child list needs no stack, which saves an allocation per call.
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
