/*
 * Validates colour numbers and line weights, and reads colours back. The colour readers check the
 * kind first, then mask the value out of the shared bits_.
 */
#include "quillex/engine/tables.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillex::engine {

Color Color::index(int aci) {
    if (aci < 1 || aci > 255)
        throw EngineError("a colour number must be from 1 to 255 (got " + std::to_string(aci) +
                          ")");
    return Color(Kind::Index, static_cast<std::uint32_t>(aci));
}

int Color::aci() const noexcept {
    switch (kind()) {
        case Kind::ByLayer:
            return 256;
        case Kind::ByBlock:
            return 0;
        case Kind::Index:
            return static_cast<int>(bits_ & 0xFFu);
        case Kind::True:
            break;
    }
    // A true colour has no number to report, so it reads as 7; trueColor() gives its value.
    return 7;
}

// The mask keeps a true colour within 0 to 0xFFFFFF, so -1 cannot be mistaken for one.
std::int32_t Color::trueColor() const noexcept {
    return kind() == Kind::True ? static_cast<std::int32_t>(bits_ & 0xFFFFFFu) : -1;
}

bool lineweight::valid(int weight) noexcept {
    static constexpr std::array<int, 24> kStandard = {0,  5,   9,   13,  15,  18,  20,  25,
                                                      30, 35,  40,  50,  53,  60,  70,  80,
                                                      90, 100, 106, 120, 140, 158, 200, 211};
    // Matches are exact, with no rounding to a neighbour: 25 is in the list, 26 is not.
    return weight == kByLayer || weight == kByBlock || weight == kDefault ||
           std::find(kStandard.begin(), kStandard.end(), weight) != kStandard.end();
}

}  // namespace quillex::engine
