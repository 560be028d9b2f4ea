#pragma once

// Typed references to the host's automation objects. Each is a thin value type over
// automation::Ref whose methods call the host's members by name, so the same reference works
// in-process and over D-Bus. No host logic lives here.
//
// Conventions of the object model as these references speak it:
// - Whole-number arguments are passed as the caller gives them (a 16-bit `std::int16_t` or a
//   32-bit `std::int32_t`), so callers control the exact automation types.
// - Collections enumerate through `Count` and `Item(i)` with 0-based 32-bit indexes.
// - A property is read by key with `Properties.Item(key)`, which gives the `Property` object,
//   then `Property.Value(0)`; it is written by key with a put of `Properties.Item(key, value)`.
// - Out parameters travel as by-reference Variants holding doubles.

#include <cstdint>
#include <string>
#include <utility>

#include "automation/ref.h"

namespace host {

using automation::Variant;

// Base of all typed references.
class Object : public automation::Ref {
  public:
    using automation::Ref::Ref;
    Object() = default;
    explicit Object(automation::Ref ref) : automation::Ref(std::move(ref)) {}
};

// Range-for over a host collection, through Count and Item(i).
template <class Collection, class Element>
class ItemIterator {
  public:
    ItemIterator(const Collection* c, std::int32_t i) : c_(c), i_(i) {}
    Element operator*() const { return c_->Item(i_); }
    ItemIterator& operator++() {
        ++i_;
        return *this;
    }
    bool operator!=(const ItemIterator& o) const { return i_ != o.i_; }

  private:
    const Collection* c_;
    std::int32_t i_;
};

}  // namespace host
