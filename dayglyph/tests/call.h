#pragma once

// Calls members of a Regen object by name, as the host does.

#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "regen.h"

namespace dayglyph::test {

using automation::Array;
using automation::CallKind;
using automation::Variant;

// The result of a call and the arguments as the member left them.
struct Outcome {
    Variant result;
    std::vector<Variant> args;
};

inline Outcome call(automation::Dispatch& object, std::string_view member,
                    std::vector<Variant> args = {}, CallKind kind = CallKind::Method) {
    Variant result = object.invoke(member, kind, args);
    return {std::move(result), std::move(args)};
}

// A one-dimensional array from 0 holding `elements`.
inline Variant arrayOf(std::vector<Variant> elements) {
    Array a = Array::vector(static_cast<std::int32_t>(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i)
        a.at(static_cast<std::int32_t>(i)) = elements[i];
    return Variant(std::move(a));
}

inline Variant i2(int v) {
    return Variant(static_cast<std::int16_t>(v));
}
inline Variant i4(int v) {
    return Variant(static_cast<std::int32_t>(v));
}

}  // namespace dayglyph::test
