#pragma once

// What the object model's tests share.

#include <string_view>

#include "automation/ref.h"

namespace objecttesting {

// The object a member of `r` returns, as a reference: get(app, "ActiveDrawing").
inline automation::Ref get(const automation::Ref& r, std::string_view member) {
    return automation::Ref(r.get(member));
}

}  // namespace objecttesting
