#pragma once

// Parameters of the contract members as their declared types. A value that does not convert
// fails the call the way a typed automation interface refuses it.

#include <cstddef>
#include <cstdint>

#include "automation/dispatch.h"
#include "automation/ref.h"

namespace dayglyph {

// Raises "Argument not optional" unless the first `count` parameters were passed.
inline void requireParams(const automation::Args& a, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) (void)a[i];
}

// An Object parameter: a reference, possibly to none.
inline automation::Ref objectParam(const automation::Args& a, std::size_t i) {
    return automation::Ref(a[i]);
}

// A 32-bit integer parameter.
inline std::int32_t longParam(const automation::Args& a, std::size_t i) {
    return a[i].toI4();
}

// A Boolean parameter: nonzero counts as True.
inline bool booleanParam(const automation::Args& a, std::size_t i) {
    return a[i].toBool();
}

}  // namespace dayglyph
