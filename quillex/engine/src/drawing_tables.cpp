// A drawing's tables and the styles of its graphics.

#include <cmath>
#include <cstring>

#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"

namespace quillex::engine {

namespace {
// Entries every drawing has, first in their tables.
constexpr std::size_t kFixedLayers = 1;
// Must equal the number of names in newLinetype, which is indexed up to this count.
constexpr std::size_t kFixedLinetypes = 3;
constexpr std::size_t kFixedTextStyles = 1;

// The fixed entries as a new drawing has them.
Layer newLayer0() {
    return Layer{.name = "0"};
}
// The position in kNames becomes the index in the table, so the order has to agree with the
// kLinetype constants that checkLayer compares against.
Linetype newLinetype(Index i) {
    static const char* const kNames[] = {"ByBlock", "ByLayer", "Continuous"};
    return Linetype{.name = kNames[i], .description = i == kLinetypeContinuous ? "Solid line" : ""};
}
TextStyle newStandard() {
    return TextStyle{.name = "Standard", .font = "txt"};
}
}  // namespace

// Has to run while the tables are empty: the entries are known by position, with layer "0", text
// style "Standard" and the default style each at index 0.
void Drawing::addFixedTableEntries() {
    layers_.add(newLayer0());
    for (Index i = 0; i < kFixedLinetypes; ++i) linetypes_.add(newLinetype(i));
    textStyles_.add(newStandard());
    styles_.emplace_back();
    styleIndex_.emplace(styles_.back(), 0);
}

bool Drawing::tablesAsNew() const {
    // Sizes are compared first, so the indexing below stays within the tables.
    if (layers_.size() != kFixedLayers || linetypes_.size() != kFixedLinetypes ||
        textStyles_.size() != kFixedTextStyles || styles_.size() != 1)
        return false;
    for (Index i = 0; i < kFixedLinetypes; ++i)
        if (!(linetypes_[i] == newLinetype(i))) return false;
    return layers_[0] == newLayer0() && textStyles_[0] == newStandard();
}

// ByLayer sends a graphic to its layer for the value, so the layer itself must hold a definite
// one; ByLayer or ByBlock here would leave nothing to resolve to.
void Drawing::checkLayer(const Layer& layer) const {
    if (layer.linetype >= linetypes_.size() || layer.linetype == kLinetypeByBlock ||
        layer.linetype == kLinetypeByLayer)
        throw EngineError(
            "a layer's linetype must be one of the drawing's linetypes, not "
            "ByBlock or ByLayer");
    if (!lineweight::valid(layer.lineweight) || layer.lineweight == lineweight::kByLayer ||
        layer.lineweight == lineweight::kByBlock)
        throw EngineError("a layer's lineweight must be a standard weight or Default");
    if (layer.color.kind() == Color::Kind::ByLayer || layer.color.kind() == Color::Kind::ByBlock)
        throw EngineError("a layer's colour must be a colour number or a true colour");
}

Index Drawing::addLayer(Layer layer) {
    // Checked before the table is touched, so a refused layer leaves the drawing as it was.
    checkLayer(layer);
    const Index i = layers_.add(std::move(layer));
    ++revision_;
    modified_ = true;
    return i;
}

Index Drawing::addLinetype(Linetype linetype) {
    const Index i = linetypes_.add(std::move(linetype));
    ++revision_;
    modified_ = true;
    return i;
}

Index Drawing::addTextStyle(TextStyle style) {
    const Index i = textStyles_.add(std::move(style));
    ++revision_;
    modified_ = true;
    return i;
}

template <class T>
void Drawing::replaceEntry(NamedTable<T>& table, Index i, T entry, std::size_t fixed) {
    // The first entries of a table keep their names, while their other values may change: layer
    // "0" can get a new colour but not a new name.
    if (i < fixed && entry.name != table[i].name)
        throw EngineError("\"" + table[i].name + "\" cannot be renamed");
    table.replace(i, std::move(entry));
    ++revision_;
    modified_ = true;
}

void Drawing::replaceLayer(Index i, Layer layer) {
    checkLayer(layer);
    replaceEntry(layers_, i, std::move(layer), kFixedLayers);
}

// Raises the revision but leaves modified_ alone: choosing another current layer does not by
// itself mark the drawing as changed.
void Drawing::setCurrentLayer(Index i) {
    if (i >= layers_.size()) throw EngineError("the layer is not in the drawing");
    if (i == currentLayer_) return;
    currentLayer_ = i;
    ++revision_;
}

void Drawing::replaceLinetype(Index i, Linetype linetype) {
    replaceEntry(linetypes_, i, std::move(linetype), kFixedLinetypes);
}

void Drawing::replaceTextStyle(Index i, TextStyle style) {
    replaceEntry(textStyles_, i, std::move(style), kFixedTextStyles);
}

// Hashes the bits of the scale, which agrees with comparing by value because internStyle lets in
// neither zero, with its two signs, nor NaN.
std::size_t Drawing::StyleHash::operator()(const GraphicStyle& s) const {
    std::uint64_t scale = 0;
    std::memcpy(&scale, &s.linetypeScale, sizeof scale);
    std::size_t h = s.layer;
    for (const std::uint64_t v :
         {std::uint64_t{s.color.bits()}, std::uint64_t{s.linetype},
          std::uint64_t(static_cast<std::uint16_t>(s.lineweight)), std::uint64_t{s.visible}, scale})
        h = (h ^ v) * 1099511628211ull;
    return h;
}

// Gives equal styles one shared number. All checks come before the index is touched, so a refused
// style leaves no trace.
std::uint32_t Drawing::internStyle(const GraphicStyle& style) {
    if (style.layer >= layers_.size()) throw EngineError("the layer is not in the drawing");
    if (style.linetype >= linetypes_.size())
        throw EngineError("the linetype is not in the drawing");
    if (!(std::isfinite(style.linetypeScale) && style.linetypeScale > 0))
        throw EngineError("a linetype scale must be a positive number");
    if (!lineweight::valid(style.lineweight))
        throw EngineError("the lineweight is not one of the standard weights");
    // One look into the index, whether the style is new or not: in a drawing of a million
    // styles each look is a wait for memory.
    const auto [it, added] =
        styleIndex_.try_emplace(style, static_cast<std::uint32_t>(styles_.size()));
    // The number offered was the size of styles_, which is where push_back below puts a new style;
    // a known style keeps the number it has.
    if (!added) return it->second;
    try {
        if (styles_.size() >= 0xFFFFFFFFu) throw EngineError("the drawing has too many styles");
        styles_.push_back(style);
    } catch (...) {
        // Without this the index would hold a number for which styles_ has no entry.
        styleIndex_.erase(it);
        throw;
    }
    return it->second;
}

void Drawing::setStyleIndex(Index g, std::uint32_t style) {
    if (style >= styles_.size()) throw EngineError("the style is not in the drawing");
    // An empty styleOf_ means that all graphics have style 0. The list is made when a graphic
    // first gets another style, with one element per record.
    if (styleOf_.empty()) {
        if (style == 0) return;
        styleOf_.reserve(records_.capacity());
        styleOf_.resize(records_.size(), 0);
    }
    // Setting the style a graphic already has counts as no change and leaves the revision alone.
    if (styleOf_[g] == style) return;
    styleOf_[g] = style;
    ++revision_;
    modified_ = true;
}

Index Drawing::textStyle(Index g) const {
    const GraphicExtra* e = extra(g);
    return e ? e->textStyle : 0;
}

void Drawing::setTextStyle(Index g, Index style) {
    if (style >= textStyles_.size()) throw EngineError("the text style is not in the drawing");
    // Returns before ensureExtra, so choosing style 0 for a graphic without extra data does not
    // create any.
    if (textStyle(g) == style) return;
    ensureExtra(g).textStyle = style;
    ++revision_;
    modified_ = true;
}

}  // namespace quillex::engine
