#pragma once

// Object snaps: the point of the drawing a pointer near it means (an end, a middle, a
// crossing, the foot of a perpendicular, the nearest point of an edge). Measured in the view
// plane, where the user aims, and answered as world points; an end or a middle is the
// drawing's own point, bit for bit. Only the graphics the pick index finds within the aperture
// are looked at, so a search costs the same in a small drawing and in a huge one; what does not
// show (invisible, or on a layer off or frozen) is no target, while a locked layer's graphics
// are.

#include <cstdint>
#include <optional>

#include "automation/ref.h"
#include "quillex/engine/drawing.h"

namespace quillex::app {

enum class SnapKind : std::uint8_t {
    Endpoint,
    Midpoint,
    Centre,
    Quadrant,
    Intersection,
    Perpendicular,
    Tangent,
    Nearest,
};
inline constexpr int kSnapKindCount = 8;

// A set of snap kinds.
class SnapKinds {
  public:
    constexpr SnapKinds() = default;
    constexpr SnapKinds(std::initializer_list<SnapKind> kinds) {
        for (const SnapKind k : kinds) bits_ |= bit(k);
    }
    constexpr bool has(SnapKind k) const { return (bits_ & bit(k)) != 0; }
    constexpr void set(SnapKind k, bool on) { bits_ = on ? bits_ | bit(k) : bits_ & ~bit(k); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint32_t bits() const { return bits_; }
    static constexpr SnapKinds fromBits(std::uint32_t bits) {
        SnapKinds s;
        s.bits_ = bits & ((1u << kSnapKindCount) - 1);
        return s;
    }

  private:
    static constexpr std::uint32_t bit(SnapKind k) { return 1u << static_cast<int>(k); }
    std::uint32_t bits_ = 0;
};

struct SnapQuery {
    double x = 0, y = 0;  // the pointer in view coordinates
    double radius = 0;    // the aperture in view units
    SnapKinds kinds;
    // Where the rubber band starts, for perpendicular and tangent snaps.
    std::optional<engine::Point3> from;
};

struct Snap {
    SnapKind kind = SnapKind::Endpoint;
    engine::Point3 at;
};

// The snap nearest the pointer within the radius; a point of the drawing (an end, a middle, a
// crossing, ...) before a point merely on an edge (nearest), which only counts when no other
// is in reach.
std::optional<Snap> findSnap(const engine::Drawing& drawing, const engine::Projection& projection,
                             const SnapQuery& query);

// The same in a drawing of the application, as one of its views projects it; nothing when the
// drawing or view is closed.
std::optional<Snap> findSnap(const automation::Ref& application, engine::DrawingId drawing,
                             engine::ViewId view, const SnapQuery& query);

}  // namespace quillex::app
