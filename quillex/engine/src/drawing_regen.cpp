// The drawing's regeneration of parametric graphics, and its extents: what each graphic
// covers, in the world and in a view.

#include "quillex/engine/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "quillex/engine/error.h"
#include "quillex/engine/pickindex.h"

namespace quillex::engine {

namespace {

// What a graphic and its subtree show and hold, without ids (a regeneration renumbers its
// children), to tell whether a regeneration changed anything.
struct NodeContent {
    // A view, not a copy: the name has to outlive the handler call that lies between two
    // snapshots.
    std::string_view type;
    bool cosmetic = false;
    std::vector<Point3> vertices;
    std::vector<std::uint8_t> vertexFlags;
    std::optional<GraphicExtra> extra;
    std::optional<Curve> curve;
    // With a parent listed before its children, the counts fix the tree's shape: the same nodes
    // nested differently do not compare equal.
    std::size_t children = 0;
    friend bool operator==(const NodeContent& a, const NodeContent& b) {
        // regenLock and regenerating are left out: they steer regeneration and are not content.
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

// Walks the subtree with a stack of its own, a parent before its children and the last child
// first. Both snapshots of a regeneration use this order, so the two lists can be compared element
// by element.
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

bool Drawing::isParametric(Index g) const {
    const GraphicExtra* e = extra(g);
    return e && !e->regenMethod.empty();
}

// A parametric graphic is rebuilt by the handler; any other, or any while no handler is set, just
// goes through changed(), which makes kept extents stale.
void Drawing::regenerate(Index g) {
    if (isParametric(g) && regen_) {
        // A handler that asks for the same graphic again ends here; otherwise the two would call
        // each other without end.
        if (extra(g)->regenerating) return;
        const GraphicId id = records_[g].id;
        ensureExtra(g).regenerating = true;
        // The handler may change anything, even remove g; look it up again afterwards.
        struct Reset {
            Drawing& d;
            GraphicId id;
            // In a destructor, so that the flag is cleared when the handler throws too. The kExtra
            // test has to come before at(), which throws for a missing entry: an exception leaving
            // a destructor ends the program.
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
            // changed() has just set modified_. When the content came out equal there is nothing
            // new to save, so the earlier value returns; revision_ stays raised.
            if (contentOf(*this, again) == before) modified_ = wasModified;
        }
        return;
    }
    // Extents are derived: refreshing them is no change to save.
    const bool wasModified = modified_;
    changed(g);
    modified_ = wasModified;
}

// Locks are counted, so they nest. The result is the count before this call, 0 meaning that the
// graphic was not locked.
std::int32_t Drawing::lockRegen(Index g) {
    GraphicExtra& e = ensureExtra(g);
    const std::int32_t before = e.regenLock;
    // Stops at the largest value, since going past it would be signed overflow.
    if (e.regenLock < std::numeric_limits<std::int32_t>::max()) ++e.regenLock;
    return before;
}

void Drawing::unlockRegen(Index g, std::int32_t count) {
    if (count < 0) throw EngineError("the unlock count must not be negative");
    GraphicExtra& e = ensureExtra(g);
    // Releasing more locks than are held ends at 0: with 2 held, a count of 5 gives 0; with 5
    // held, a count of 2 leaves 3.
    e.regenLock = count >= e.regenLock ? 0 : e.regenLock - count;
}

void Drawing::update(Index g) {
    changed(g);
}

void Drawing::changed(Index g) {
    ++revision_;
    modified_ = true;
    // The pick index is told of the top-level graphic, so a change deep in a group refreshes the
    // whole group's entry.
    const Index top = root(g);
    if (records_[top].drawn()) pickIndex_->touch(top);
}

void Drawing::textCorners(Index g, Point3 out[4]) const {
    static const GraphicExtra none;
    const GraphicExtra* e = extra(g);
    textCorners(g, e ? *e : none, out);
}

// Estimates the text's box and turns it about the text's point. The corners come out in order
// round the box: start and end of its lower edge, then the upper corner over the end and the one
// over the start.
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
            // Runs one step past the last byte, so the final line is measured like one ended by a
            // newline: "AB\nCDE" gives 2 lines and a longest of 3.
            if (i == e->text.size() || e->text[i] == '\n') {
                longest = std::max(longest, run);
                run = 0;
                if (i < e->text.size()) ++lines;
            } else if ((static_cast<unsigned char>(e->text[i]) & 0xC0) != 0x80) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a
                // two-byte letter adds one.
                ++run;
            }
        }
    double w = 0.9 * h * f.widthFactor * static_cast<double>(longest);
    if (f.paragraphs && f.referenceWidth > 0) w = std::min(w, f.referenceWidth);
    // With h = 3, two lines and a line spacing of 1 this is 3 + 1 * 3 * 5 / 3 = 8.
    const double tall = h + static_cast<double>(lines - 1) * h * 5 / 3 * f.lineSpacing;
    double rot = e ? e->rotation : 0;
    double x0 = 0, y0 = 0;  // the box's lower left corner from the point, along and across
    if (f.paragraphs) {
        // Attachments 1 to 9 run row by row from the top left. For 5, row and column are both 1,
        // so the box is centred on the point; for 3, row 0 and column 2 put its upper right corner
        // there.
        const int row = (f.attachment - 1) / 3, column = (f.attachment - 1) % 3;
        x0 = -w * column / 2;
        y0 = row == 0 ? -tall : row == 1 ? -tall / 2 : 0;
    } else if (f.align == TextAlign::Aligned || f.align == TextAlign::Fit) {
        const Point3 d = f.alignPoint - p;
        // The two points set both width and rotation in place of the estimate. When they coincide
        // in x and y there is no direction to take, and the estimate stays.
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
    // Passes on points whose box covers this graphic alone; children are left to the caller.
    const GraphicRecord& r = records_[g];
    if (r.curved()) {
        // The corners of the curve's box, which projections of any view take in.
        const Box3 b = curveBox(curves_.at(g), vertices(g));
        if (b.empty()) return;
        // The bits of k choose between min and max on x, y and z: k = 5 gives max x, min y, max z.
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
    // For a block reference, the points of the placed graphics follow, each moved by its placement
    // from the definition to where it is drawn.
    if (reference(g) == nullptr) return;
    forEachPlaced(g, [&](Index h, const Placement& placed, Index) {
        forEachPoint(h, [&](Point3 p) { f(placed.apply(p)); });
    });
}

Box3 Drawing::extents(Index top) const {
    Box3 box;
    // A graphic without children needs no stack, which spares the allocation.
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

// Needs no walk down the children: they have records of their own, which this loop meets as well.
Box3 Drawing::extents() const {
    Box3 box;
    for (Index g = 0; g < records_.size(); ++g)
        if (records_[g].drawn()) forEachDrawnPoint(g, [&](Point3 p) { box.add(p); });
    return box;
}

ViewBox Drawing::viewExtents(const Projection& projection) const {
    KeptViewExtents& kept = viewExtents_;
    const Projection& pr = kept.projection;
    // The kept box serves as long as neither the drawing nor the projection has changed. The
    // revision used here leaves selection aside, so selecting does not force a new pass over the
    // points.
    if (kept.revision == revisionBesidesSelection() && pr.origin == projection.origin &&
        pr.right == projection.right && pr.up == projection.up &&
        pr.direction == projection.direction)
        return kept.box;
    // Projects the points themselves and not the corners of the world box, which would give too
    // large a box in a slanted view.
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

// Takes ids, not indexes: one handler may remove a graphic that is still to come, and find() then
// lets it be skipped.
void Drawing::regenerateAll(const std::vector<GraphicId>& graphics) {
    // After the records are done with: a regen method may call back into the drawing.
    for (const GraphicId id : graphics)
        if (const Index g = find(id); g != kNone) regenerate(g);
}

}  // namespace quillex::engine
