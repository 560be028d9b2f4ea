// The drawing's blocks and the references that place them, and its paper-space layouts.

#include "quillex/engine/drawing.h"

#include <cmath>
#include <cstdint>

#include "quillex/engine/error.h"

namespace quillex::engine {

namespace {

// Zero scales pass, as only finiteness is asked of the numbers. At least one row and column are
// required, so the loops in walkReference run at least once.
void requireFinite(const BlockReference& r) {
    for (const double v : {r.scale.x, r.scale.y, r.scale.z, r.rotation, r.normal.x, r.normal.y,
                           r.normal.z, r.columnSpacing, r.rowSpacing})
        if (!std::isfinite(v)) throw EngineError("a block reference's values must be finite");
    if (r.columns < 1 || r.rows < 1)
        throw EngineError("a block reference has at least one column and one row");
}
}  // namespace

// The reference is checked before the graphic is made, so a refusal adds nothing. kNone is
// accepted as a reference without a block.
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

// References have no flag in the record, so the map is asked; the empty test makes that cheap in
// drawings without any. The pointer is good only while the entry stays in the map.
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

// Starts with a default placement at depth 0, with g itself as the source of ByBlock values.
void Drawing::forEachPlaced(Index g, const PlacedVisit& visit) const {
    walkReference(g, Placement{}, g, 0, visit);
}

// Calls visit for the graphics the reference draws, recursing into references inside the block.
// The depth limit ends the walk when blocks contain each other.
void Drawing::walkReference(Index g, const Placement& outer, Index byBlock, int depth,
                            const PlacedVisit& visit) const {
    const BlockReference* ref = reference(g);
    if (ref == nullptr || ref->block >= blocks_.size() || depth >= kMaxReferenceDepth) return;
    // ByBlock values inside take this reference's, unless it has them ByBlock itself.
    const Index own = depth > 0 && style(g).color.kind() == Color::Kind::ByBlock ? byBlock : g;
    const GraphicRecord& r = records_[g];
    // A reference without a vertex is placed at the origin.
    const Point3 at = r.vertexCount > 0 ? positions_[r.firstVertex] : Point3{};
    // The reference and the root list are copied, so the walk does not depend on the map entry or
    // the block's list staying put while visit runs.
    const BlockReference kept = *ref;
    const auto roots = blocks_[kept.block].roots;
    std::vector<Index> stack;
    for (std::int32_t row = 0; row < kept.rows; ++row)
        for (std::int32_t column = 0; column < kept.columns; ++column) {
            const Placement placed = outer * kept.placement(at, column, row);
            // Reversed, so that the first root is popped first and graphics are visited in drawing
            // order.
            stack.assign(roots.rbegin(), roots.rend());
            while (!stack.empty()) {
                const Index h = stack.back();
                stack.pop_back();
                // An attribute's definition shows in the block only; the references'
                // attributes are their own children.
                if ((records_[h].flags & graphicflag::kFree) ||
                    typeNames_[records_[h].type] == "ATTDEF")
                    continue;
                // A nested reference is not passed to visit itself; only its contents are. At the
                // depth limit it therefore contributes nothing.
                if (reference(h) != nullptr)
                    walkReference(h, placed, own, depth + 1, visit);
                else
                    visit(h, placed, own);
                // Children of a nested reference use the placement of the block they sit in, not
                // that of the reference.
                const auto kids = children(Container::graphic(h));
                stack.insert(stack.end(), kids.rbegin(), kids.rend());
            }
        }
}

const Layout* Drawing::findLayout(std::string_view name) const {
    // Folds only the letters A to Z; other characters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const Layout& l : layouts_)
        if (l.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), l.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &l;
    return nullptr;
}

void Drawing::checkBlockName(const std::string& name) const {
    if (name.empty()) throw EngineError("a block name must not be empty");
    if (blockNames_.contains(name))
        throw EngineError("a block named \"" + name + "\" already exists");
}

// The block and its name entry are added together or not at all, and the id counter moves only
// once both are in place.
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
        // Undoes a partial copy. The graphics must be freed while the block still exists, and the
        // name erased before the block that holds it is popped. Lowering the counter keeps the
        // next block's id equal to its index + 1.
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
    // An id of 0 wraps to the largest size_t, fails the range test and gives kNone.
    const auto b = static_cast<std::size_t>(id.value()) - 1;
    return b < blocks_.size() && blocks_[b].id == id ? static_cast<Index>(b) : kNone;
}

Index Drawing::findBlock(std::string_view name) const noexcept {
    const auto found = blockNames_.find(name);
    return found == blockNames_.end() ? kNone : found->second;
}

}  // namespace quillex::engine
