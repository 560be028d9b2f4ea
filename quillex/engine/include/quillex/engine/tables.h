#pragma once

// A drawing's named tables (layers, linetypes, text styles) and the style a graphic is drawn
// in. A graphic holds its style as a position in the drawing's distinct styles (Drawing::style),
// never the fields themselves: real drawings use few combinations.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillex/engine/error.h"
#include "quillex/engine/graphic.h"
#include "quillex/engine/names.h"

namespace quillex::engine {

// ByLayer, ByBlock, an ACI number (1-255) or a true colour (0xRRGGBB), in 4 bytes.
class Color {
  public:
    enum class Kind : std::uint8_t { ByLayer, ByBlock, Index, True };

    constexpr Color() = default;
    static constexpr Color byLayer() { return Color(Kind::ByLayer, 0); }
    static constexpr Color byBlock() { return Color(Kind::ByBlock, 0); }
    // Throws EngineError for a number outside 1-255.
    static Color index(int aci);
    static constexpr Color rgb(std::uint32_t rgb) { return Color(Kind::True, rgb & 0xFFFFFFu); }

    constexpr Kind kind() const noexcept { return static_cast<Kind>(bits_ >> 24); }
    // The ACI number of an Index colour; 256 for ByLayer and 0 for ByBlock, as DXF writes
    // them; 7 for a true colour.
    int aci() const noexcept;
    // 0xRRGGBB of a true colour, -1 for any other.
    std::int32_t trueColor() const noexcept;

    friend constexpr bool operator==(Color, Color) = default;
    constexpr std::uint32_t bits() const noexcept { return bits_; }

  private:
    constexpr Color(Kind kind, std::uint32_t value)
        : bits_(static_cast<std::uint32_t>(kind) << 24 | value) {}
    std::uint32_t bits_ = 0;  // ByLayer
};

// Lineweights in hundredths of a millimetre, or one of these.
namespace lineweight {
inline constexpr std::int16_t kByLayer = -1;
inline constexpr std::int16_t kByBlock = -2;
inline constexpr std::int16_t kDefault = -3;
// Whether DXF accepts it: one of the above, or one of its standard weights.
bool valid(int weight) noexcept;
}  // namespace lineweight

// Linetypes every drawing has, at these positions.
inline constexpr Index kLinetypeByBlock = 0;
inline constexpr Index kLinetypeByLayer = 1;
inline constexpr Index kLinetypeContinuous = 2;

struct Layer {
    std::string name;  // UTF-8, unique (ASCII case aside), never empty
    Color color = Color::index(7);
    Index linetype = kLinetypeContinuous;
    std::int16_t lineweight = lineweight::kDefault;
    bool on = true;
    bool frozen = false;
    bool locked = false;
    bool plot = true;
    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Linetype {
    std::string name;
    std::string description;
    // Dash lengths: positive drawn, negative a gap, 0 a dot. Empty: continuous.
    std::vector<double> pattern;
    friend bool operator==(const Linetype&, const Linetype&) = default;
};

struct TextStyle {
    std::string name;
    std::string font;     // the font file or family the drawing names
    std::string bigFont;  // for double-byte texts; empty when none
    double height = 0;    // fixed height; 0: each text gives its own
    double widthFactor = 1;
    double oblique = 0;  // degrees, as DXF gives it (kept exactly through its files)
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// How a graphic is drawn. Style 0 of every drawing is the default one below.
struct GraphicStyle {
    Index layer = 0;  // layer "0"
    Color color = Color::byLayer();
    Index linetype = kLinetypeByLayer;
    std::int16_t lineweight = lineweight::kByLayer;
    bool visible = true;
    double linetypeScale = 1;
    friend bool operator==(const GraphicStyle&, const GraphicStyle&) = default;
};

// Entries with unique names, found by name in any ASCII case. Positions never change.
template <class T>
class NamedTable {
  public:
    std::size_t size() const noexcept { return items_.size(); }
    std::span<const T> items() const noexcept { return items_; }
    const T& operator[](Index i) const { return items_.at(i); }
    Index find(std::string_view name) const noexcept {
        const auto it = index_.find(name);
        return it == index_.end() ? kNone : it->second;
    }
    // Throws EngineError for an empty name or one already used.
    Index add(T entry) {
        if (entry.name.empty()) throw EngineError("a table entry's name must not be empty");
        // One look into the index finds a name in use or makes its place.
        const auto i = static_cast<Index>(items_.size());
        const auto [it, added] = index_.try_emplace(entry.name, i);
        if (!added) throw EngineError("the name \"" + entry.name + "\" is already used");
        try {
            items_.push_back(std::move(entry));
        } catch (...) {
            index_.erase(it);
            throw;
        }
        return i;
    }
    // Replaces entry i, its name included; throws like add when the name is another's.
    void replace(Index i, T entry) {
        T& slot = items_.at(i);
        checkName(entry.name, i);
        if (slot.name != entry.name) {
            std::string key = entry.name;
            auto node = index_.extract(slot.name);
            node.key() = std::move(key);
            index_.insert(std::move(node));
        }
        slot = std::move(entry);
    }

  private:
    void checkName(const std::string& name, Index self) const {
        if (name.empty()) throw EngineError("a table entry's name must not be empty");
        const Index other = find(name);
        if (other != kNone && other != self)
            throw EngineError("the name \"" + name + "\" is already used");
    }
    std::vector<T> items_;
    NoCaseIndex<Index> index_;
};

}  // namespace quillex::engine
