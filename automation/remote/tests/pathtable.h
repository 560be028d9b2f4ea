#pragma once

// Objects for the value tests and the decoder's fuzz target: an object with no members, and a
// path table that numbers objects by position as a process's table does ("/t/0", "/t/1", ...).

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "values.h"

namespace automation::remote::testing {

class Thing final : public Dispatchable<Thing> {
  public:
    static constexpr std::string_view kTypeName = "Thing";
    static std::span<const Member<Thing>> members() { return {}; }
};

class PathTable final : public ObjectPaths {
  public:
    std::string pathOf(const ObjectRef& object) override {
        objects.push_back(object);
        return "/t/" + std::to_string(objects.size() - 1);
    }
    // Any path the table did not give raises, however it is spelt.
    ObjectRef objectAt(std::string_view path) override {
        constexpr std::string_view kPrefix = "/t/";
        const char* end = path.data() + path.size();
        std::size_t i = 0;
        if (!path.starts_with(kPrefix) ||
            std::from_chars(path.data() + kPrefix.size(), end, i).ptr != end || i >= objects.size())
            throw Error(Error::kObjectNotSet, "no such object");
        return objects[i];
    }
    std::vector<ObjectRef> objects;
};

}  // namespace automation::remote::testing
