#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- RegenMethod, Tool -----------------------------------------------------------------------

std::span<const Member<RegenMethodObject>> RegenMethodObject::members() {
    using R = RegenMethodObject;
    static const Member<R> table[] = {{.name = "Name", .get = &R::name, .property = "s"}};
    return table;
}

Variant RegenMethodObject::name(Args& a) {
    s_->checkAlive(a.where());
    return Variant(utf16(name_));
}

std::span<const Member<ToolObject>> ToolObject::members() {
    using T = ToolObject;
    static const Member<T> table[] = {
        {.name = "Application", .get = &T::application, .property = "o"}};
    return table;
}

Variant ToolObject::application(Args& a) {
    // Null for an application of another kind, which is returned without that check.
    if (auto* ours = dynamic_cast<ApplicationObject*>(app_.get()))
        ours->session()->checkAlive(a.where());
    return Variant(app_);
}

}  // namespace quillex::objects
