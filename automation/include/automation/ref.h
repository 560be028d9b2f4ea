#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "automation/dispatch.h"

namespace automation {

// A reference to an automation object that calls its members by name. The base of the typed
// references of the host object model; calling through a reference to none raises
// "Object variable not set".
class Ref {
  public:
    Ref() = default;
    template <std::derived_from<Dispatch> T>
    explicit Ref(std::shared_ptr<T> object) : object_(std::move(object)) {}
    // Takes the object a variant holds; anything but an object raises "Object required".
    explicit Ref(const Variant& v) : object_(v.toObject()) {}

    bool isNone() const noexcept { return object_ == nullptr; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    const ObjectRef& object() const noexcept { return object_; }
    Variant asVariant() const { return Variant(object_); }

    // Calls with arguments the callee may overwrite (by-reference parameters).
    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) const;

    // Calls with arguments passed by value.
    template <class... A>
    Variant call(std::string_view member, A&&... args) const {
        std::array<Variant, sizeof...(A)> a{Variant(std::forward<A>(args))...};
        return invoke(member, CallKind::Method, a);
    }
    template <class... A>
    Variant get(std::string_view member, A&&... args) const {
        std::array<Variant, sizeof...(A)> a{Variant(std::forward<A>(args))...};
        return invoke(member, CallKind::Get, a);
    }
    // Assigns `value` to a property, after any index arguments.
    template <class... A>
    void put(std::string_view member, Variant value, A&&... index) const {
        std::array<Variant, sizeof...(A) + 1> a{Variant(std::forward<A>(index))...,
                                                std::move(value)};
        invoke(member, CallKind::Put, a);
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.object_ == b.object_; }

  private:
    ObjectRef object_;
};

}  // namespace automation
