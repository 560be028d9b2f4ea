#include <algorithm>
#include <cmath>

#include "quillex/engine/drawing.h"
#include "quillex/engine/picking.h"

namespace quillex::engine {

namespace {
constexpr std::size_t kLeafSize = 8;

// A pick point with the projection folded in, so a box costs a few multiplications: the squared
// distance from the point to the view rectangle a world box projects to.
struct BoxQuery {
    double rx, ry, rz, ux, uy, uz;        // half the right and up axes
    double arx, ary, arz, aux, auy, auz;  // their absolute values
    double qx, qy;                        // the point, shifted by the origin's projection

    BoxQuery(const Projection& pr, double px, double py)
        : rx(pr.right.x / 2),
          ry(pr.right.y / 2),
          rz(pr.right.z / 2),
          ux(pr.up.x / 2),
          uy(pr.up.y / 2),
          uz(pr.up.z / 2),
          arx(std::abs(rx)),
          ary(std::abs(ry)),
          arz(std::abs(rz)),
          aux(std::abs(ux)),
          auy(std::abs(uy)),
          auz(std::abs(uz)),
          qx(px + dot(pr.origin, pr.right)),
          qy(py + dot(pr.origin, pr.up)) {}

    double operator()(const float mn[3], const float mx[3]) const {
        const double sx = double(mx[0]) + mn[0], sy = double(mx[1]) + mn[1],
                     sz = double(mx[2]) + mn[2];
        const double ex = double(mx[0]) - mn[0], ey = double(mx[1]) - mn[1],
                     ez = double(mx[2]) - mn[2];
        const double dx = std::max(
            0.0, std::abs(qx - (sx * rx + sy * ry + sz * rz)) - (ex * arx + ey * ary + ez * arz));
        const double dy = std::max(
            0.0, std::abs(qy - (sx * ux + sy * uy + sz * uz)) - (ex * aux + ey * auy + ez * auz));
        return dx * dx + dy * dy;
    }
};

float down(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
float up(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}
}  // namespace

double segmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return qx * qx + qy * qy;
}

PickIndex::FloatBox PickIndex::toFloat(const Box3& b) {
    // Rounded outwards so a float box never misses what the double box holds.
    return {{down(b.min.x), down(b.min.y), down(b.min.z)}, {up(b.max.x), up(b.max.y), up(b.max.z)}};
}

void PickIndex::touch(Index graphic) {
    if (!built_) return;
    if (graphic < entryOf_.size() && entryOf_[graphic] != kNone) entryStale_[entryOf_[graphic]] = 1;
    if (graphic >= inTail_.size())
        inTail_.resize(std::max<std::size_t>(graphic + 1, inTail_.size() * 2), 0);
    if (inTail_[graphic]) {
        tail_[inTail_[graphic] - 1].dirty = true;
        return;
    }
    tail_.push_back({graphic, true, {}});
    inTail_[graphic] = static_cast<std::uint32_t>(tail_.size());
}

void PickIndex::build(const Drawing& drawing) {
    const auto top = drawing.children(Container::topLevel());
    entries_.clear();
    entryBoxes_.clear();
    entries_.reserve(top.size());
    entryBoxes_.reserve(top.size());
    const auto records = drawing.records();
    for (const Index g : top) {
        const Box3 b = drawing.extents(g);
        if (b.empty()) continue;
        const GraphicRecord& r = records[g];
        const bool simple = r.children == kNone && r.type != kTypeText && !r.cosmetic();
        entries_.push_back({g, r.firstVertex, simple ? r.vertexCount : kComplex});
        entryBoxes_.push_back(toFloat(b));
    }
    nodes_.clear();
    tail_.clear();
    tail_.shrink_to_fit();
    inTail_.assign(drawing.records().size(), 0);
    buildSize_ = entries_.size();
    built_ = true;
    if (entries_.empty()) {
        entryStale_.clear();
        entryOf_.assign(records.size(), kNone);
        return;
    }

    // Median splits along the longest axis of the centres: a balanced binary tree whose
    // children sit next to each other.
    std::vector<std::uint32_t> order(entries_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    struct Job {
        std::uint32_t node, lo, hi;
    };
    nodes_.reserve(2 * entries_.size() / kLeafSize + 2);
    nodes_.emplace_back();
    std::vector<Job> jobs{{0, 0, static_cast<std::uint32_t>(order.size())}};
    auto centre = [&](std::uint32_t i, int axis) {
        return entryBoxes_[i].min[axis] + entryBoxes_[i].max[axis];
    };
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        FloatBox box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        float cmin[3] = {INFINITY, INFINITY, INFINITY}, cmax[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (std::uint32_t k = job.lo; k < job.hi; ++k) {
            const FloatBox& b = entryBoxes_[order[k]];
            for (int a = 0; a < 3; ++a) {
                box.min[a] = std::min(box.min[a], b.min[a]);
                box.max[a] = std::max(box.max[a], b.max[a]);
                const float c = centre(order[k], a);
                cmin[a] = std::min(cmin[a], c);
                cmax[a] = std::max(cmax[a], c);
            }
        }
        nodes_[job.node].box = box;
        if (job.hi - job.lo <= kLeafSize) {
            nodes_[job.node].first = job.lo;
            nodes_[job.node].count = static_cast<std::uint16_t>(job.hi - job.lo);
            nodes_[job.node].leaf = 1;
            continue;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (cmax[a] - cmin[a] > cmax[axis] - cmin[axis]) axis = a;
        const std::uint32_t mid = job.lo + (job.hi - job.lo) / 2;
        std::nth_element(
            order.begin() + job.lo, order.begin() + mid, order.begin() + job.hi,
            [&](std::uint32_t a, std::uint32_t b) { return centre(a, axis) < centre(b, axis); });
        const auto child = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_.emplace_back();
        nodes_[job.node].first = child;
        nodes_[job.node].count = 2;
        nodes_[job.node].leaf = 0;
        jobs.push_back({child, job.lo, mid});
        jobs.push_back({child + 1, mid, job.hi});
    }
    // Leaf entries in tree order, so a leaf's entries are contiguous.
    std::vector<Entry> entries(order.size());
    std::vector<FloatBox> boxes(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        entries[k] = entries_[order[k]];
        boxes[k] = entryBoxes_[order[k]];
    }
    entries_.swap(entries);
    entryBoxes_.swap(boxes);
    root_ = 0;
    entryStale_.assign(entries_.size(), 0);
    entryOf_.assign(records.size(), kNone);
    for (std::uint32_t k = 0; k < entries_.size(); ++k) entryOf_[entries_[k].graphic] = k;
}

std::vector<PickCandidate> PickIndex::pick(const Drawing& drawing, const Projection& projection,
                                           double vx, double vy, double radius, std::size_t limit) {
    if (!built_ || tail_.size() > 1024 + buildSize_ / 64) build(drawing);
    if (limit == 0) return {};
    const double r2 = radius * radius;
    const auto records = drawing.records();
    // The nearest `limit` so far, as a max-heap on distance.
    std::vector<PickCandidate> best;
    auto farther = [](const PickCandidate& a, const PickCandidate& b) {
        return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.graphic < b.graphic;
    };
    auto bound = [&] { return best.size() < limit ? r2 : best.front().distance2; };
    auto offer = [&](const PickCandidate& c) {
        if (!(c.distance2 <= bound())) return;
        if (best.size() == limit) {
            std::pop_heap(best.begin(), best.end(), farther);
            best.pop_back();
        }
        best.push_back(c);
        std::push_heap(best.begin(), best.end(), farther);
    };
    auto consider = [&](Index g) {
        if (g >= records.size()) return;
        const GraphicRecord& r = records[g];
        if (!r.drawn() || r.parent != kNone) return;
        offer(drawing.measure(g, projection, vx, vy));
    };
    const auto positions = drawing.vertexPositions();
    const auto flags = drawing.vertexFlagArray();
    // A plain polyline straight from the vertex arrays, without touching its record.
    auto measurePlain = [&](const Entry& e) {
        PickCandidate c;
        c.graphic = e.graphic;
        c.distance2 = INFINITY;
        double vertexBest = INFINITY, px = 0, py = 0;
        for (std::uint32_t i = 0; i < e.vertexCount; ++i) {
            const ViewPoint v = projection.toView(positions[e.firstVertex + i]);
            const double d2 = (v.x - vx) * (v.x - vx) + (v.y - vy) * (v.y - vy);
            c.distance2 = std::min(c.distance2, d2);
            if (i > 0 && (flags[e.firstVertex + i] & vertexflag::kPenDown))
                c.distance2 = std::min(c.distance2, segmentDistance2(vx, vy, px, py, v.x, v.y));
            if (d2 < vertexBest) {
                vertexBest = d2;
                c.vertexGraphic = e.graphic;
                c.vertex = i;
            }
            px = v.x;
            py = v.y;
        }
        offer(c);
    };
    const BoxQuery boxDistance2(projection, vx, vy);
    const FloatBox none{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (TailEntry& t : tail_) {
        if (t.dirty) {
            const GraphicRecord* r = t.graphic < records.size() ? &records[t.graphic] : nullptr;
            const Box3 b =
                r && r->drawn() && r->parent == kNone ? drawing.extents(t.graphic) : Box3{};
            t.box = b.empty() ? none : toFloat(b);
            t.dirty = false;
        }
        if (t.box.min[0] <= t.box.max[0] && boxDistance2(t.box.min, t.box.max) <= bound())
            consider(t.graphic);
    }
    if (!nodes_.empty()) {
        // Best first: nodes in order of their projected distance, until none can hold a
        // candidate nearer than the ones found.
        struct Item {
            double d2;
            std::uint32_t node;
            bool operator<(const Item& o) const { return d2 > o.d2; }
        };
        std::vector<Item> queue;
        queue.reserve(64);
        const double d0 = boxDistance2(nodes_[root_].box.min, nodes_[root_].box.max);
        if (d0 <= r2) queue.push_back({d0, root_});
        while (!queue.empty()) {
            std::pop_heap(queue.begin(), queue.end());
            const Item item = queue.back();
            queue.pop_back();
            if (item.d2 > bound()) break;
            const Node& n = nodes_[item.node];
            if (n.leaf) {
                std::uint32_t near[kLeafSize];
                std::size_t count = 0;
                for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
                    if (entryStale_[k]) continue;
                    if (boxDistance2(entryBoxes_[k].min, entryBoxes_[k].max) > bound()) continue;
                    if (entries_[k].vertexCount != kComplex)
                        __builtin_prefetch(&positions[entries_[k].firstVertex]);
                    near[count++] = k;
                }
                for (std::size_t j = 0; j < count; ++j) {
                    const Entry& e = entries_[near[j]];
                    if (e.vertexCount != kComplex)
                        measurePlain(e);
                    else
                        consider(e.graphic);
                }
                continue;
            }
            for (std::uint32_t c = n.first; c < n.first + n.count; ++c) {
                const double d = boxDistance2(nodes_[c].box.min, nodes_[c].box.max);
                if (d <= bound()) {
                    queue.push_back({d, c});
                    std::push_heap(queue.begin(), queue.end());
                }
            }
        }
    }
    std::sort(best.begin(), best.end(), farther);
    return best;
}

}  // namespace quillex::engine
