#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/engine/hugepages.h"
#include "quillex/engine/parts.h"
#include "quillex/engine/pickindex.h"

namespace quillex::engine {

namespace {
constexpr std::size_t kLeafSize = 16;
constexpr std::size_t kFanout = 4;

// The position of (x, y) along the Hilbert curve through a 65536 x 65536 grid: neighbours on
// the curve are neighbours on the plane, so runs of it make compact boxes. Each quadrant's
// sub-curve is the whole curve swapped and/or mirrored; a table gives, for each of those four
// orientations and four bits of x and y, the curve's eight bits and the orientation below.
class HilbertCurve {
  public:
    HilbertCurve() {
        for (std::uint32_t state = 0; state < 4; ++state)
            for (std::uint32_t xy = 0; xy < 256; ++xy) {
                std::uint32_t mirror = state & 1, swap = state >> 1, d = 0;
                for (int level = 3; level >= 0; --level) {
                    const std::uint32_t bx = ((xy >> (4 + level)) & 1) ^ mirror;
                    const std::uint32_t by = ((xy >> level) & 1) ^ mirror;
                    const std::uint32_t crossed = (bx ^ by) & swap;
                    const std::uint32_t rx = bx ^ crossed, ry = by ^ crossed;
                    d = d << 2 | ((3 * rx) ^ ry);
                    mirror ^= rx & (ry ^ 1);
                    swap ^= ry ^ 1;
                }
                table_[state][xy] = static_cast<std::uint16_t>(d | (mirror | swap << 1) << 8);
            }
    }
    std::uint32_t operator()(std::uint32_t x, std::uint32_t y) const {
        std::uint32_t d = 0, state = 0;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const std::uint16_t t = table_[state][((x >> shift) & 15) << 4 | ((y >> shift) & 15)];
            d = d << 8 | (t & 0xFF);
            state = t >> 8;
        }
        return d;
    }

  private:
    std::uint16_t table_[4][256];
};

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

    // What the rounding of the sums below may lose, for boxes within `bound` (no corner farther
    // from the origin on an axis than the bound's), so that a graphic exactly at the pick
    // radius, which measuring finds, is not passed over.
    struct Slack {
        double x, y;
    };
    template <class Box>
    Slack slackWithin(const Box& bound) const {
        constexpr double kRounding = 1e-13;
        double m[3];
        for (int a = 0; a < 3; ++a)
            m[a] = std::max(std::abs(double(bound.min[a])), std::abs(double(bound.max[a])));
        // A box's centre sum and extent are each at most 2m on an axis.
        return {kRounding * (std::abs(qx) + 4 * (m[0] * arx + m[1] * ary + m[2] * arz)),
                kRounding * (std::abs(qy) + 4 * (m[0] * aux + m[1] * auy + m[2] * auz))};
    }

    double operator()(const float mn[3], const float mx[3], Slack slack) const {
        const double sx = double(mx[0]) + mn[0], sy = double(mx[1]) + mn[1],
                     sz = double(mx[2]) + mn[2];
        const double ex = double(mx[0]) - mn[0], ey = double(mx[1]) - mn[1],
                     ez = double(mx[2]) - mn[2];
        const double dx = std::max(0.0, std::abs(qx - (sx * rx + sy * ry + sz * rz)) -
                                            (ex * arx + ey * ary + ez * arz) - slack.x);
        const double dy = std::max(0.0, std::abs(qy - (sx * ux + sy * uy + sz * uz)) -
                                            (ex * aux + ey * auy + ez * auz) - slack.y);
        return dx * dx + dy * dy;
    }
};

// A leaf's box in 255 steps on each axis. The steps are rounded up until the last one reaches
// the box's far side, and builds and picks compute them alike, so a coarse box never misses
// what its entry's box holds. A box past the range of floats is left open: its entries are
// tested by the leaf's box alone.
struct LeafSteps {
    double lo[3], step[3];
    bool open = false;

    template <class Box>
    explicit LeafSteps(const Box& leaf) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = leaf.min[a];
            const double hi = leaf.max[a];
            double s = (hi - lo[a]) * (1.0 / 255);
            if (!std::isfinite(lo[a]) || !std::isfinite(s)) {
                open = true;
                step[a] = 0;
                continue;
            }
            while (lo[a] + 255 * s < hi) s = std::nextafter(s, INFINITY);
            step[a] = s;
        }
    }
    double at(int a, std::uint8_t q) const { return lo[a] + q * step[a]; }
    std::uint8_t below(int a, double v) const {
        if (!(step[a] > 0)) return 0;
        int q = static_cast<int>(std::clamp(std::floor((v - lo[a]) / step[a]), 0.0, 255.0));
        while (q > 0 && at(a, static_cast<std::uint8_t>(q)) > v) --q;
        return static_cast<std::uint8_t>(q);
    }
    std::uint8_t above(int a, double v) const {
        if (!(step[a] > 0)) return 0;
        int q = static_cast<int>(std::clamp(std::ceil((v - lo[a]) / step[a]), 0.0, 255.0));
        while (q < 255 && at(a, static_cast<std::uint8_t>(q)) < v) ++q;
        return static_cast<std::uint8_t>(q);
    }
};

// A box query folded into a leaf's steps, for the coarse boxes of its entries: their centres
// and extents are whole numbers of steps. Folding rounds differently from measuring the
// vertices, so each distance is shortened by a bound on the rounding: a graphic exactly at the
// pick radius (or tied with the farthest one kept) is still measured.
struct LeafQuery {
    double qx, qy, r[3], u[3], ar[3], au[3], slackX, slackY;

    LeafQuery(const BoxQuery& q, const LeafSteps& s) {
        constexpr double kRounding = 1e-13;
        const double qr[3] = {q.rx, q.ry, q.rz}, qu[3] = {q.ux, q.uy, q.uz};
        qx = q.qx;
        qy = q.qy;
        slackX = std::abs(qx);
        slackY = std::abs(qy);
        for (int a = 0; a < 3; ++a) {
            qx -= 2 * s.lo[a] * qr[a];
            qy -= 2 * s.lo[a] * qu[a];
            r[a] = s.step[a] * qr[a];
            u[a] = s.step[a] * qu[a];
            ar[a] = std::abs(r[a]);
            au[a] = std::abs(u[a]);
            slackX += std::abs(2 * s.lo[a] * qr[a]) + 510 * ar[a];
            slackY += std::abs(2 * s.lo[a] * qu[a]) + 510 * au[a];
        }
        slackX *= kRounding;
        slackY *= kRounding;
    }
    // A box in steps on x and y, and on depth if it has any there.
    template <class Coarse, class Depth>
    double operator()(const Coarse& c, const Depth* depth) const {
        double sum[3], extent[3];
        for (int a = 0; a < 2; ++a) {
            sum[a] = double(c.max[a] + c.min[a]);
            extent[a] = double(c.max[a] - c.min[a]);
        }
        sum[2] = depth ? double(depth->max + depth->min) : 0.0;
        extent[2] = depth ? double(depth->max - depth->min) : 0.0;
        const double dx =
            std::max(0.0, std::abs(qx - (sum[0] * r[0] + sum[1] * r[1] + sum[2] * r[2])) -
                              (extent[0] * ar[0] + extent[1] * ar[1] + extent[2] * ar[2] + slackX));
        const double dy =
            std::max(0.0, std::abs(qy - (sum[0] * u[0] + sum[1] * u[1] + sum[2] * u[2])) -
                              (extent[0] * au[0] + extent[1] * au[1] + extent[2] * au[2] + slackY));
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

PickIndex::~PickIndex() {
    stopWorker();
}

void PickIndex::stopWorker() noexcept {
    if (worker_.joinable()) {
        cancelWorker_.store(true, std::memory_order_relaxed);
        worker_.join();
    }
    // No worker from here on: the state is this thread's alone.
    preparing_ = false;
    preparingBoxes_ = {};
    prepared_ = {};
    treeReady_.store(false, std::memory_order_relaxed);
}

void PickIndex::invalidate() noexcept {
    stopWorker();
    built_ = false;
    active_ = false;
}

void PickIndex::touch(Index graphic) {
    if (!active_) return;
    const std::lock_guard lock(mutex_);
    if (touched(graphic)) {
        tail_[tailSlot_.at(graphic)].dirty = true;
        return;
    }
    const std::size_t word = graphic / 64;
    if (word >= touched_.size())
        touched_.resize(std::max<std::size_t>(word + 1, touched_.size() * 2), 0);
    touched_[word] |= std::uint64_t{1} << (graphic % 64);
    tailSlot_.emplace(graphic, static_cast<std::uint32_t>(tail_.size()));
    tail_.push_back({graphic, true, {}});
}

bool PickIndex::touched(Index graphic) const noexcept {
    const std::size_t word = graphic / 64;
    return word < touched_.size() && ((touched_[word] >> (graphic % 64)) & 1) != 0;
}

void PickIndex::resetTail(std::size_t records) {
    tail_.clear();
    tail_.shrink_to_fit();
    tailSlot_.clear();
    // Room for the graphics added after the build, so the first edits copy nothing.
    const std::size_t room = records + records / 4 + 1024;
    touched_.assign((room + 63) / 64, 0);
}

// The boxes of a large drawing are taken on several threads (the open that prepares picking
// waits for them: 0.2 s of a 4M-line open on one). Each range of the drawing writes its boxes
// from its own first slot on; graphics with nothing to box leave gaps, closed once all are
// taken (the arrays are grown unwritten, so that each thread first touches the pages it
// fills). Depths are kept per box only when they differ, as they do in few drawings: a second
// pass then takes them.
PickIndex::Boxes PickIndex::boxesOf(const Drawing& drawing) {
    const auto top = drawing.children(Container::topLevel());
    const auto records = drawing.records();
    const auto positions = drawing.vertexPositions();
    auto boxOf = [&](Index g) {
        const GraphicRecord& r = records[g];
        if (r.children != kNone || r.type == kTypeText || r.cosmetic() || r.curved() ||
            (r.vertexCount == 1 && drawing.reference(g)))
            return drawing.extents(g);
        Box3 b;
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) b.add(positions[r.firstVertex + i]);
        return b;
    };
    struct Taken {
        std::size_t count = 0;
        FloatBox extent{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        DepthRange depth;      // of the first box
        bool oneDepth = true;  // every box has it
    };
    std::vector<Taken> taken(rangesIn(top.size()));
    Boxes out;
    reserveHuge(out.graphics, top.size());
    reserveHuge(out.flat, top.size());
    out.graphics.resize(top.size());
    out.flat.resize(top.size());
    inRanges(top.size(), [&](std::size_t r, std::size_t first, std::size_t last) {
        Taken& t = taken[r];
        for (std::size_t k = first; k < last; ++k) {
            const Box3 b3 = boxOf(top[k]);
            if (b3.empty()) continue;
            const FloatBox b = toFloat(b3);
            for (int a = 0; a < 3; ++a) {
                t.extent.min[a] = std::min(t.extent.min[a], b.min[a]);
                t.extent.max[a] = std::max(t.extent.max[a], b.max[a]);
            }
            if (t.count == 0) t.depth = {b.min[2], b.max[2]};
            t.oneDepth = t.oneDepth && b.min[2] == t.depth.min && b.max[2] == t.depth.max;
            out.graphics[first + t.count] = top[k];
            out.flat[first + t.count] = {{b.min[0], b.min[1]}, {b.max[0], b.max[1]}};
            ++t.count;
        }
    });
    bool oneDepth = true, sawBox = false;
    for (const Taken& t : taken) {
        if (t.count == 0) continue;
        for (int a = 0; a < 3; ++a) {
            out.extent.min[a] = std::min(out.extent.min[a], t.extent.min[a]);
            out.extent.max[a] = std::max(out.extent.max[a], t.extent.max[a]);
        }
        if (!sawBox) out.depth = t.depth;
        oneDepth =
            oneDepth && t.oneDepth && t.depth.min == out.depth.min && t.depth.max == out.depth.max;
        sawBox = true;
    }
    if (!oneDepth) {
        reserveHuge(out.depths, top.size());
        out.depths.resize(top.size());
        inRanges(top.size(), [&](std::size_t r, std::size_t first, std::size_t) {
            for (std::size_t i = 0; i < taken[r].count; ++i) {
                const FloatBox b = toFloat(boxOf(out.graphics[first + i]));
                out.depths[first + i] = {b.min[2], b.max[2]};
            }
        });
    }
    // The gaps closed: each range's boxes moved down to follow the range before.
    std::size_t count = 0;
    for (std::size_t r = 0; r < taken.size(); ++r) {
        const std::size_t from = r * kRange, n = taken[r].count;
        auto down = [&](auto& v) {
            std::copy(v.begin() + from, v.begin() + from + n, v.begin() + count);
        };
        if (from != count) {
            down(out.graphics);
            down(out.flat);
            if (!out.depths.empty()) down(out.depths);
        }
        count += n;
    }
    out.graphics.resize(count);
    out.flat.resize(count);
    if (!out.depths.empty()) out.depths.resize(count);
    return out;
}

PickIndex::Tree PickIndex::assemble(const Boxes& in, const std::atomic<bool>& cancel) {
    auto cancelled = [&] { return cancel.load(std::memory_order_relaxed); };
    const std::size_t n = in.graphics.size();
    // Halves first, so huge coordinates cannot overflow to infinity.
    auto centre = [](const FloatBox& b, int axis) {
        return 0.5 * double(b.min[axis]) + 0.5 * double(b.max[axis]);
    };
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t i = 0; i < n; ++i) {
        const FloatBox f = in[i];
        for (int a = 0; a < 3; ++a) {
            const double c = centre(f, a);
            if (!std::isfinite(c)) continue;
            lo[a] = std::min(lo[a], c);
            hi[a] = std::max(hi[a], c);
        }
    }
    Tree tree;
    if (cancelled()) return tree;

    // A packed tree: the entries in Hilbert order of their box centres on the two axes where the
    // centres spread most, runs of kLeafSize as leaves, runs of kFanout nodes as the parents
    // above, up to one root. Sorting is a radix sort, so building is linear after the boxes.
    int axes[3] = {0, 1, 2};
    auto spread = [&](int a) { return hi[a] > lo[a] ? hi[a] - lo[a] : 0.0; };
    std::sort(axes, axes + 3, [&](int a, int b) { return spread(a) > spread(b); });
    double scale[3];
    for (int a = 0; a < 3; ++a) {
        const double s = spread(a);
        scale[a] = s > 0 && std::isfinite(s) ? 65535.0 / s : 0.0;
    }
    auto quantize = [&](double c, int a) -> std::uint32_t {
        const double t = (c - lo[a]) * scale[a];  // NaN for a centre at infinity: 0
        return t >= 0 ? static_cast<std::uint32_t>(std::min(t, 65535.0)) : 0;
    };
    static const HilbertCurve hilbert;
    std::vector<std::uint64_t> keys, scratch;
    reserveHuge(keys, n);
    reserveHuge(scratch, n);
    keys.resize(n);
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const FloatBox b = in[i];
        const std::uint32_t x = quantize(centre(b, axes[0]), axes[0]);
        const std::uint32_t y = quantize(centre(b, axes[1]), axes[1]);
        keys[i] = std::uint64_t{hilbert(x, y)} << 32 | i;
    }
    // Least significant digit first, 11 bits at a time: stable, so equal keys keep their order.
    constexpr int kDigit = 11;
    constexpr std::uint64_t kMask = (1u << kDigit) - 1;
    for (int shift = 32; shift < 64; shift += kDigit) {
        if (cancelled()) return {};
        std::vector<std::uint32_t> counts(kMask + 2, 0);
        for (const std::uint64_t k : keys) ++counts[((k >> shift) & kMask) + 1];
        for (std::size_t b = 0; b <= kMask; ++b) counts[b + 1] += counts[b];
        for (const std::uint64_t k : keys) scratch[counts[(k >> shift) & kMask]++] = k;
        keys.swap(scratch);
    }
    scratch = {};
    if (cancelled()) return {};
    reserveHuge(tree.graphics, n);
    reserveHuge(tree.coarse, n);
    tree.graphics.resize(n);
    tree.coarse.resize(n);
    std::vector<Node>& nodes = tree.nodes;
    nodes.reserve(n / kLeafSize + n / (kLeafSize * (kFanout - 1)) + 2);
    auto merge = [](FloatBox& into, const FloatBox& b) {
        for (int a = 0; a < 3; ++a) {
            into.min[a] = std::min(into.min[a], b.min[a]);
            into.max[a] = std::max(into.max[a], b.max[a]);
        }
    };
    // Leaves of kLeafSize in key order, gathered in no useful order of memory: ask for the
    // boxes a little ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t first = 0; first < n; first += kLeafSize) {
        if (cancelled()) return {};
        const std::size_t last = std::min(n, first + kLeafSize);
        FloatBox boxes[kLeafSize];
        Node leaf;
        for (std::size_t k = first; k < last; ++k) {
            if (k + kAhead < n) {
                const auto ahead = static_cast<std::uint32_t>(keys[k + kAhead]);
                __builtin_prefetch(&in.graphics[ahead]);
                __builtin_prefetch(&in.flat[ahead]);
            }
            const auto i = static_cast<std::uint32_t>(keys[k]);
            tree.graphics[k] = in.graphics[i];
            boxes[k - first] = in[i];
            if (k == first)
                leaf.box = boxes[0];
            else
                merge(leaf.box, boxes[k - first]);
        }
        const LeafSteps steps(leaf.box);
        // Depth steps from the first leaf that has depth on: the flat ones before it are 0.
        if (steps.step[2] > 0 && tree.depth.empty()) tree.depth.resize(n);
        for (std::size_t k = first; k < last; ++k) {
            const FloatBox& b = boxes[k - first];
            CoarseBox& c = tree.coarse[k];
            for (int a = 0; a < 2; ++a) {
                c.min[a] = steps.below(a, b.min[a]);
                c.max[a] = steps.above(a, b.max[a]);
            }
            if (!tree.depth.empty())
                tree.depth[k] = {steps.below(2, b.min[2]), steps.above(2, b.max[2])};
        }
        leaf.first = static_cast<std::uint32_t>(first);
        leaf.count = static_cast<std::uint16_t>(last - first);
        leaf.leaf = 1;
        nodes.push_back(leaf);
    }
    keys = {};
    if (n == 0) return tree;

    std::size_t levelBegin = 0;
    while (nodes.size() - levelBegin > 1) {
        const std::size_t levelEnd = nodes.size();
        for (std::size_t first = levelBegin; first < levelEnd; first += kFanout) {
            Node parent;
            parent.box = nodes[first].box;
            const std::size_t last = std::min(levelEnd, first + kFanout);
            for (std::size_t c = first + 1; c < last; ++c) merge(parent.box, nodes[c].box);
            parent.first = static_cast<std::uint32_t>(first);
            parent.count = static_cast<std::uint16_t>(last - first);
            parent.leaf = 0;
            nodes.push_back(parent);
        }
        levelBegin = levelEnd;
    }
    tree.root = static_cast<std::uint32_t>(nodes.size() - 1);
    return tree;
}

// Takes a tree whose boxes were taken when the tail was last reset: graphics touched since
// then are looked at from the tail, not from their entries.
void PickIndex::adopt(Tree tree) {
    tree_ = std::move(tree);
    buildSize_ = tree_.graphics.size();
    built_ = true;
}

void PickIndex::build(const Drawing& drawing) {
    stopWorker();
    resetTail(drawing.records().size());
    const std::atomic<bool> never{false};
    adopt(assemble(boxesOf(drawing), never));
    active_ = true;
}

// Under the lock: the sorted tree replaces the boxes it was made from.
void PickIndex::publish(Tree tree) {
    adopt(std::move(tree));
    preparing_ = false;
    preparingBoxes_ = {};
}

// Under the lock: the worker's tree, if it is done, by whichever of it and a pick comes first
// (picks one after another could hold the lock for as long as the worker waits for it).
void PickIndex::takePrepared() {
    if (!preparing_ || !treeReady_.load(std::memory_order_acquire)) return;
    publish(std::move(prepared_));
    prepared_ = {};
    treeReady_.store(false, std::memory_order_relaxed);
}

void PickIndex::prepare(const Drawing& drawing, bool onWorker) {
    if (active_) return;
    resetTail(drawing.records().size());
    preparingBoxes_ = boxesOf(drawing);
    preparing_ = true;
    active_ = true;
    cancelWorker_.store(false, std::memory_order_relaxed);
    if (!onWorker) return;
    // The worker reads the boxes, which stay as they are until it publishes what it made of
    // them (then no pick reads them any more) or is stopped.
    worker_ = std::thread([this] {
        prepared_ = assemble(preparingBoxes_, cancelWorker_);
        treeReady_.store(true, std::memory_order_release);
        const std::lock_guard lock(mutex_);
        if (!cancelWorker_.load(std::memory_order_relaxed)) takePrepared();
    });
}

void PickIndex::finishPreparing() {
    if (worker_.joinable()) worker_.join();
    const std::lock_guard lock(mutex_);
    takePrepared();
    if (preparing_) publish(assemble(preparingBoxes_, cancelWorker_));  // prepared without one
}

// One pick's search: the nearest `limit` graphics found so far, as a max-heap on distance, and
// how to measure a graphic against the pick point.
class PickIndex::Search {
  public:
    const BoxQuery boxDistance2;  // the pick point against a box
    const double r2;              // the radius, squared

    Search(const Drawing& drawing, const Projection& projection, double vx, double vy,
           double radius, std::size_t limit)
        : boxDistance2(projection, vx, vy),
          r2(radius * radius),
          drawing_(drawing),
          projection_(projection),
          vx_(vx),
          vy_(vy),
          limit_(limit),
          records_(drawing.records()),
          positions_(drawing.vertexPositions()),
          flags_(drawing.vertexFlagArray()) {
        best_.reserve(limit);
    }

    // The farthest distance still worth a visit: the radius until `limit` are found.
    double bound() const { return best_.size() < limit_ ? r2 : best_.front().distance2; }

    // A top-level graphic measured through the drawing, whatever it is.
    void consider(Index g) {
        if (g >= records_.size()) return;
        const GraphicRecord& r = records_[g];
        if (!r.drawn() || r.parent != kNone || !drawing_.shown(g)) return;
        offer(drawing_.measure(g, projection_, vx_, vy_));
    }

    // An indexed graphic, as it was when its box was taken (else it would be in the tail): a
    // plain polyline (no children, no text, not cosmetic) straight from the vertex arrays,
    // anything else through the drawing.
    void measureEntry(Index g) {
        if (!drawing_.shown(g)) return;
        const GraphicRecord& r = records_[g];
        if (r.children != kNone || r.type == kTypeText || r.cosmetic() || r.curved() ||
            (r.vertexCount == 1 && drawing_.reference(g))) {
            offer(drawing_.measure(g, projection_, vx_, vy_));
            return;
        }
        PickCandidate c;
        c.graphic = g;
        c.distance2 = INFINITY;
        double vertexBest = INFINITY, px = 0, py = 0;
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const ViewPoint v = projection_.toView(positions_[r.firstVertex + i]);
            const double d2 = (v.x - vx_) * (v.x - vx_) + (v.y - vy_) * (v.y - vy_);
            c.distance2 = std::min(c.distance2, d2);
            if (i > 0 && (flags_[r.firstVertex + i] & vertexflag::kPenDown))
                c.distance2 = std::min(c.distance2, segmentDistance2(vx_, vy_, px, py, v.x, v.y));
            if (d2 < vertexBest) {
                vertexBest = d2;
                c.vertexGraphic = g;
                c.vertex = i;
            }
            px = v.x;
            py = v.y;
        }
        offer(c);
    }

    // Fetches a graphic's record ahead of measuring it, and then its first vertex.
    void prefetchRecord(Index g) const { __builtin_prefetch(&records_[g]); }
    void prefetchVertices(Index g) const {
        __builtin_prefetch(&positions_[records_[g].firstVertex]);
    }
    std::span<const GraphicRecord> records() const { return records_; }

    std::vector<PickCandidate> nearestFirst() {
        std::sort(best_.begin(), best_.end(), farther);
        return std::move(best_);
    }

  private:
    // Ties go to the lower graphic, so the answer does not depend on the order of the visits.
    static bool farther(const PickCandidate& a, const PickCandidate& b) {
        return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.graphic < b.graphic;
    }
    void offer(const PickCandidate& c) {
        if (!(c.distance2 <= bound())) return;
        if (best_.size() == limit_) {
            if (!farther(c, best_.front())) return;
            std::pop_heap(best_.begin(), best_.end(), farther);
            best_.pop_back();
        }
        best_.push_back(c);
        std::push_heap(best_.begin(), best_.end(), farther);
    }

    const Drawing& drawing_;
    const Projection& projection_;
    const double vx_, vy_;
    const std::size_t limit_;
    const std::span<const GraphicRecord> records_;
    const std::span<const Point3> positions_;
    const std::span<const std::uint8_t> flags_;
    std::vector<PickCandidate> best_;
};

std::vector<PickCandidate> PickIndex::pick(const Drawing& drawing, const Projection& projection,
                                           double vx, double vy, double radius, std::size_t limit) {
    bringUpToDate(drawing);
    const std::lock_guard lock(mutex_);
    takePrepared();
    if (limit == 0) return {};
    Search search(drawing, projection, vx, vy, radius, limit);
    searchTail(drawing, search);
    if (preparing_)
        searchPreparingBoxes(search);
    else if (!tree_.nodes.empty())
        searchTree(search);
    return search.nearestFirst();
}

void PickIndex::bringUpToDate(const Drawing& drawing) {
    // Starting and rebuilding stop a worker, which wants the lock to publish: both come before
    // the pick takes it.
    bool rebuild = false;
    {
        const std::lock_guard lock(mutex_);
        rebuild = built_ && tail_.size() > 1024 + buildSize_ / 64;
    }
    if (!active_) {
        if (drawing.children(Container::topLevel()).size() >= kBackgroundFrom)
            prepare(drawing);
        else
            build(drawing);
    } else if (rebuild) {
        build(drawing);
    }
}

void PickIndex::searchTail(const Drawing& drawing, Search& search) {
    const auto records = search.records();
    const FloatBox none{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (TailEntry& t : tail_) {
        if (t.dirty) {
            const GraphicRecord* r = t.graphic < records.size() ? &records[t.graphic] : nullptr;
            const Box3 b =
                r && r->drawn() && r->parent == kNone ? drawing.extents(t.graphic) : Box3{};
            t.box = b.empty() ? none : toFloat(b);
            t.dirty = false;
        }
        const BoxQuery& boxDistance2 = search.boxDistance2;
        if (t.box.min[0] <= t.box.max[0] &&
            boxDistance2(t.box.min, t.box.max, boxDistance2.slackWithin(t.box)) <= search.bound())
            search.consider(t.graphic);
    }
}

void PickIndex::searchPreparingBoxes(Search& search) const {
    // The sort is still under way: every box, in drawing order, but those in the tail; a large
    // drawing's on several threads, which find the graphics whose boxes lie within the radius
    // for this one to measure in order (the touched bits and the boxes stay as they are while
    // the pick holds the lock).
    const auto& graphics = preparingBoxes_.graphics;
    const Boxes& boxes = preparingBoxes_;
    const BoxQuery& boxDistance2 = search.boxDistance2;
    const BoxQuery::Slack slack = boxDistance2.slackWithin(boxes.extent);
    std::vector<std::vector<Index>> near(rangesIn(graphics.size()));
    inRanges(graphics.size(), [&](std::size_t r, std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            const FloatBox box = boxes[k];
            if (boxDistance2(box.min, box.max, slack) <= search.r2 && !touched(graphics[k]))
                near[r].push_back(graphics[k]);
        }
    });
    for (const std::vector<Index>& range : near)
        for (const Index g : range) search.measureEntry(g);
}

void PickIndex::searchTree(Search& search) const {
    // Best first: nodes in order of their projected distance, until none can hold a candidate
    // nearer than the ones found.
    struct Item {
        double d2;
        std::uint32_t node;
        bool operator<(const Item& o) const { return d2 > o.d2; }
    };
    const std::vector<Node>& nodes = tree_.nodes;
    const BoxQuery& boxDistance2 = search.boxDistance2;
    std::vector<Item> queue;
    queue.reserve(64);
    const FloatBox& all = nodes[tree_.root].box;
    const BoxQuery::Slack slack = boxDistance2.slackWithin(all);
    const double d0 = boxDistance2(all.min, all.max, slack);
    if (d0 <= search.r2) queue.push_back({d0, tree_.root});
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end());
        const Item item = queue.back();
        queue.pop_back();
        if (item.d2 > search.bound()) break;
        const Node& n = nodes[item.node];
        if (n.leaf) {
            searchLeaf(n, search);
            continue;
        }
        for (std::uint32_t c = n.first; c < n.first + n.count; ++c) {
            const double d = boxDistance2(nodes[c].box.min, nodes[c].box.max, slack);
            if (d <= search.bound()) {
                queue.push_back({d, c});
                std::push_heap(queue.begin(), queue.end());
            }
        }
    }
}

void PickIndex::searchLeaf(const Node& leaf, Search& search) const {
    const CoarseDepth* depth = tree_.depth.empty() ? nullptr : tree_.depth.data();
    const bool anyTouched = !tail_.empty();
    const LeafSteps steps(leaf.box);
    const LeafQuery coarseDistance2(search.boxDistance2, steps);
    Index near[kLeafSize];
    std::size_t count = 0;
    for (std::uint32_t k = leaf.first; k < leaf.first + leaf.count; ++k) {
        if (!steps.open &&
            coarseDistance2(tree_.coarse[k], depth ? depth + k : nullptr) > search.bound())
            continue;
        const Index g = tree_.graphics[k];
        if (anyTouched && touched(g)) continue;
        search.prefetchRecord(g);
        near[count++] = g;
    }
    // Records first, then their vertices, each fetched for all at once.
    for (std::size_t j = 0; j < count; ++j) search.prefetchVertices(near[j]);
    for (std::size_t j = 0; j < count; ++j) search.measureEntry(near[j]);
}

}  // namespace quillex::engine
