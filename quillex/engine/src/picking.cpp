#include <algorithm>
#include <cmath>

#include "quillex/engine/drawing.h"
#include "quillex/engine/picking.h"

namespace quillex::engine {

namespace {
constexpr std::size_t kLeafSize = 8;

// Squared distance from a point to the view rectangle a world box projects to.
double boxDistance2(const Projection& pr, const float mn[3], const float mx[3], double px,
                    double py) {
    const double hx0 = (double(mx[0]) - mn[0]) * 0.5, hy0 = (double(mx[1]) - mn[1]) * 0.5,
                 hz0 = (double(mx[2]) - mn[2]) * 0.5;
    const Point3 c{(double(mx[0]) + mn[0]) * 0.5 - pr.origin.x,
                   (double(mx[1]) + mn[1]) * 0.5 - pr.origin.y,
                   (double(mx[2]) + mn[2]) * 0.5 - pr.origin.z};
    const double cx = dot(c, pr.right), cy = dot(c, pr.up);
    const double hx =
        std::abs(pr.right.x) * hx0 + std::abs(pr.right.y) * hy0 + std::abs(pr.right.z) * hz0;
    const double hy = std::abs(pr.up.x) * hx0 + std::abs(pr.up.y) * hy0 + std::abs(pr.up.z) * hz0;
    const double dx = std::max(0.0, std::abs(px - cx) - hx);
    const double dy = std::max(0.0, std::abs(py - cy) - hy);
    return dx * dx + dy * dy;
}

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
    if (graphic >= inTail_.size())
        inTail_.resize(std::max<std::size_t>(graphic + 1, inTail_.size() * 2), 0);
    if (inTail_[graphic]) return;
    inTail_[graphic] = 1;
    tail_.push_back(graphic);
}

void PickIndex::build(const Drawing& drawing) {
    const auto top = drawing.children(Container::topLevel());
    entries_.clear();
    entryBoxes_.clear();
    entries_.reserve(top.size());
    entryBoxes_.reserve(top.size());
    for (const Index g : top) {
        const Box3 b = drawing.extents(g);
        if (b.empty()) continue;
        entries_.push_back(g);
        entryBoxes_.push_back(toFloat(b));
    }
    nodes_.clear();
    tail_.clear();
    tail_.shrink_to_fit();
    inTail_.assign(drawing.records().size(), 0);
    buildSize_ = entries_.size();
    built_ = true;
    if (entries_.empty()) return;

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
    std::vector<Index> entries(order.size());
    std::vector<FloatBox> boxes(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        entries[k] = entries_[order[k]];
        boxes[k] = entryBoxes_[order[k]];
    }
    entries_.swap(entries);
    entryBoxes_.swap(boxes);
}

std::vector<PickCandidate> PickIndex::pick(const Drawing& drawing, const Projection& projection,
                                           double vx, double vy, double radius) {
    if (!built_ || tail_.size() > 1024 + buildSize_ / 16) build(drawing);
    const double r2 = radius * radius;
    const auto records = drawing.records();
    std::vector<PickCandidate> out;
    auto consider = [&](Index g) {
        if (g >= records.size()) return;
        const GraphicRecord& r = records[g];
        if (!r.drawn() || r.parent != kNone) return;
        const PickCandidate c = drawing.measure(g, projection, vx, vy);
        if (c.distance2 <= r2) out.push_back(c);
    };
    if (!nodes_.empty()) {
        std::uint32_t stack[128];
        std::size_t depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const Node& n = nodes_[stack[--depth]];
            if (boxDistance2(projection, n.box.min, n.box.max, vx, vy) > r2) continue;
            if (n.leaf) {
                for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
                    const Index g = entries_[k];
                    if (g < inTail_.size() && inTail_[g]) continue;
                    if (boxDistance2(projection, entryBoxes_[k].min, entryBoxes_[k].max, vx, vy) >
                        r2)
                        continue;
                    consider(g);
                }
            } else if (depth + 2 <= std::size(stack)) {
                stack[depth++] = n.first;
                stack[depth++] = n.first + 1;
            }
        }
    }
    for (const Index g : tail_) consider(g);
    std::sort(out.begin(), out.end(), [](const PickCandidate& a, const PickCandidate& b) {
        return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.graphic < b.graphic;
    });
    return out;
}

}  // namespace quillex::engine
