#pragma once

// Picking: which graphics lie near a point of the view plane. A bounding-volume hierarchy over
// the world boxes of the drawing's top-level graphics, queried through the view's projection
// (a node is visited only when its projected box comes within the radius), plus a short
// unindexed tail for graphics added or changed since the last build.
//
// A large drawing's first hierarchy is sorted and assembled on a worker thread from the boxes
// taken on the calling thread; until it is done, picks look through those boxes directly, so
// neither the first pick nor the window waits for the sort. The worker hands the hierarchy over
// itself and the boxes go, so a drawing keeps them only while the sort runs.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "quillex/engine/camera.h"
#include "quillex/engine/graphic.h"
#include "quillex/engine/hugepages.h"
#include "quillex/engine/picking.h"

namespace quillex::engine {

class Drawing;

class PickIndex {
  public:
    PickIndex() = default;
    PickIndex(const PickIndex&) = delete;
    PickIndex& operator=(const PickIndex&) = delete;
    ~PickIndex();

    // The top-level graphics within `radius` of (vx, vy), nearest first, at most `limit` of
    // them (the nearest), so the cost follows the limit, not how crowded the spot is.
    std::vector<PickCandidate> pick(const Drawing& drawing, const Projection& projection, double vx,
                                    double vy, double radius, std::size_t limit);
    // A graphic was added, moved or changed: it is looked at from the tail until the next build.
    void touch(Index graphic);
    // Everything changed (load, clear): rebuild on the next pick.
    void invalidate() noexcept;
    // Takes the boxes now and sorts them on a worker thread (or, without one, at
    // finishPreparing), picks meanwhile looking through the boxes. For a drawing just filled
    // (a load), so that its first pick finds the work done or under way.
    void prepare(const Drawing& drawing, bool onWorker = true);
    // Ends a build under way, waiting for its worker.
    void finishPreparing();
    // The first pick of a drawing with this many top-level graphics prepares, not builds.
    static constexpr std::size_t kBackgroundFrom = 100'000;

  private:
    struct FloatBox {
        float min[3], max[3];
    };
    struct Node {
        FloatBox box;
        std::uint32_t first = 0;  // first child node, or first entry for a leaf
        std::uint16_t count = 0;
        std::uint16_t leaf = 0;
    };
    // An entry's box in 255ths of its leaf's box on each axis, rounded outwards: a coarse test
    // in 4 bytes (x and y) and 2 more for depth before the graphic's own vertices are looked at.
    struct CoarseBox {
        std::uint8_t min[2], max[2];
    };
    struct CoarseDepth {
        std::uint8_t min = 0, max = 0;
    };

    // The boxes of the drawing's top-level graphics, in drawing order (what a sort starts
    // from and picks look through while it runs). Their depth range is kept once while every
    // box has the same one (a flat drawing), for each box from the first that differs.
    struct FlatBox {
        float min[2], max[2];
    };
    struct DepthRange {
        float min = 0, max = 0;
    };
    struct Boxes {
        FilledLater<Index> graphics;
        FilledLater<FlatBox> flat;
        std::vector<DepthRange> depths;
        DepthRange depth;
        FloatBox extent{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};

        // Inline: a first pick made while the sort runs reads every box through this.
        FloatBox operator[](std::size_t k) const {
            const FlatBox& f = flat[k];
            const DepthRange& d = depths.empty() ? depth : depths[k];
            return {{f.min[0], f.min[1], d.min}, {f.max[0], f.max[1], d.max}};
        }
    };
    // What a sort makes: the graphics in leaf order with their coarse boxes, and the nodes.
    struct Tree {
        std::vector<Index> graphics;
        std::vector<CoarseBox> coarse;
        std::vector<CoarseDepth> depth;  // none while every leaf is flat (depth in steps 0)
        std::vector<Node> nodes;
        std::uint32_t root = 0;
    };

    // A pick's steps: build or prepare what is missing; then the tail, and the boxes being
    // sorted or the tree, each offering what lies near to the search.
    class Search;
    void bringUpToDate(const Drawing& drawing);
    void searchTail(const Drawing& drawing, Search& search);
    void searchPreparingBoxes(Search& search) const;
    void searchTree(Search& search) const;
    void searchLeaf(const Node& leaf, Search& search) const;

    void build(const Drawing& drawing);
    static Boxes boxesOf(const Drawing& drawing);
    // Sorts and assembles; returns early (empty) once `cancel` is set.
    static Tree assemble(const Boxes& boxes, const std::atomic<bool>& cancel);
    void adopt(Tree tree);
    void publish(Tree tree);
    void takePrepared();
    void resetTail(std::size_t records);
    bool touched(Index graphic) const noexcept;
    void stopWorker() noexcept;
    static FloatBox toFloat(const Box3& box);

    // Built or preparing; of the calling thread only (the worker makes a preparing index a
    // built one), so that touching an index not in use takes no lock.
    bool active_ = false;
    // What follows the worker publishes under the lock; picks and touches hold it.
    std::mutex mutex_;
    bool built_ = false;
    // A build under way: the boxes it sorts (read by picks meanwhile) and its worker.
    bool preparing_ = false;
    Boxes preparingBoxes_;
    // The worker's tree, its own until it sets treeReady_.
    Tree prepared_;
    std::atomic<bool> treeReady_{false};
    std::thread worker_;
    std::atomic<bool> cancelWorker_{false};
    Tree tree_;  // a node's children next to each other, the root last
    // Touched since the build, with boxes brought up to date at the next pick.
    struct TailEntry {
        Index graphic;
        bool dirty;
        FloatBox box;
    };
    std::vector<TailEntry> tail_;
    // A bit per graphic record: in the tail (its entry, if any, is passed over); and its slot.
    std::vector<std::uint64_t> touched_;
    std::unordered_map<Index, std::uint32_t> tailSlot_;
    std::uint64_t buildSize_ = 0;
};

}  // namespace quillex::engine
