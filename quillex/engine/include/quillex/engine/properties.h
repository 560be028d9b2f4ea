#pragma once

// A list of named, typed properties in insertion order, looked up case-insensitively: the
// custom properties of a graphic, and the properties of a drawing or the application.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillex/engine/value.h"

namespace quillex::engine {

struct Property {
    std::string name;  // UTF-8
    Value value;
    friend bool operator==(const Property&, const Property&) = default;
};

class PropertyList {
  public:
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    // Index of the property with that name (ASCII case-insensitive), if any.
    std::optional<std::size_t> find(std::string_view name) const noexcept;
    Property* get(std::string_view name) noexcept;
    const Property* get(std::string_view name) const noexcept;
    // Appends; false when the name is already used (the list is unchanged).
    bool add(std::string name, Value value);
    // Sets an existing property or appends a new one.
    void set(std::string_view name, Value value);
    bool remove(std::string_view name);

    Property& at(std::size_t i) { return items_.at(i); }
    const Property& at(std::size_t i) const { return items_.at(i); }
    const std::vector<Property>& items() const noexcept { return items_; }

    friend bool operator==(const PropertyList&, const PropertyList&) = default;

  private:
    std::vector<Property> items_;
};

}  // namespace quillex::engine
