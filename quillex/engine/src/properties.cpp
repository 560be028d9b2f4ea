/*
 * Keeps named values in insertion order and finds them by a linear scan that ignores ASCII case.
 * Adding, setting and removing look the name up first. These calls therefore never create two
 * entries whose names differ only in case.
 */
#include "quillex/engine/properties.h"

#include <algorithm>

namespace quillex::engine {

namespace {
bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded; other bytes must match exactly, whatever the locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::optional<std::size_t> PropertyList::find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (sameName(items_[i].name, name)) return i;
    return std::nullopt;
}

Property* PropertyList::get(std::string_view name) noexcept {
    const auto i = find(name);
    // Points into the list, so a later insertion or removal may invalidate it.
    return i ? &items_[*i] : nullptr;
}

const Property* PropertyList::get(std::string_view name) const noexcept {
    const auto i = find(name);
    return i ? &items_[*i] : nullptr;
}

bool PropertyList::add(std::string name, Value value) {
    if (find(name)) return false;
    items_.push_back({std::move(name), std::move(value)});
    return true;
}

void PropertyList::set(std::string_view name, Value value) {
    // A known name keeps its first spelling; only the value, type included, is replaced.
    if (Property* p = get(name))
        p->value = std::move(value);
    else
        items_.push_back({std::string(name), std::move(value)});
}

bool PropertyList::remove(std::string_view name) {
    const auto i = find(name);
    if (!i) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*i));
    return true;
}

}  // namespace quillex::engine
