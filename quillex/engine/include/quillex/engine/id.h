#pragma once

// One type per kind of entity id, so that a drawing id cannot go where a view id is wanted.
// An id holds the number the automation objects show (Graphic.ID) and the files keep; 0 is
// "none".

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace quillex::engine {

template <class Tag>
class Id {
  public:
    constexpr Id() noexcept = default;
    constexpr explicit Id(std::int32_t value) noexcept : value_(value) {}

    constexpr std::int32_t value() const noexcept { return value_; }
    constexpr bool isNone() const noexcept { return value_ == 0; }

    friend constexpr auto operator<=>(Id, Id) noexcept = default;

  private:
    std::int32_t value_ = 0;
};

template <class Tag>
std::ostream& operator<<(std::ostream& out, Id<Tag> id) {
    return out << id.value();
}

using DrawingId = Id<struct DrawingTag>;
using GraphicId = Id<struct GraphicTag>;
using ViewId = Id<struct ViewTag>;
using BlockId = Id<struct BlockTag>;
using UndoId = Id<struct UndoTag>;

}  // namespace quillex::engine

template <class Tag>
struct std::hash<quillex::engine::Id<Tag>> {
    std::size_t operator()(quillex::engine::Id<Tag> id) const noexcept {
        return std::hash<std::int32_t>{}(id.value());
    }
};
