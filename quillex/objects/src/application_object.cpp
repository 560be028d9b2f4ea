#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "classes.h"
#include "convert.h"

namespace quillex::objects {

namespace {
// The folder of the program or library these objects are linked into.
std::string installationFolder() {
    if (const char* env = std::getenv("QX_HOST_PATH"); env && *env) return env;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&installationFolder), &info) && info.dli_fname) {
        std::error_code ec;
        const auto p = std::filesystem::canonical(info.dli_fname, ec);
        if (!ec) return p.parent_path().string();
        return std::filesystem::path(info.dli_fname).parent_path().string();
    }
    return std::filesystem::current_path().string();
}
}  // namespace

automation::ObjectRef makeGraphic(const SessionPtr& s, engine::DrawingId d, engine::GraphicId g) {
    return std::make_shared<GraphicObject>(s, d, g);
}

std::shared_ptr<ApplicationObject> newApplicationObject() {
    auto s = std::make_shared<Session>();
    s->app.setPath(installationFolder());
    std::weak_ptr<Session> weak = s;
    s->app.setRegenHandler([weak](engine::Drawing& d, engine::Index g) {
        if (auto session = weak.lock()) regenerateThroughPlugin(session, d, g);
    });
    return std::make_shared<ApplicationObject>(s);
}

ApplicationObject::~ApplicationObject() = default;

std::span<const Member<ApplicationObject>> ApplicationObject::members() {
    using A = ApplicationObject;
    static const Member<A> table[] = {
        {.name = "Drawings", .get = &A::drawings, .property = "o"},
        {.name = "ActiveDrawing", .get = &A::activeDrawing, .property = "o"},
        {.name = "Properties", .get = &A::properties, .property = "o"},
        {.name = "SnapMode", .get = &A::snapMode, .put = &A::setSnapMode, .property = "i"},
        {.name = "Path", .get = &A::path, .property = "s"},
        {.name = "Quit", .get = &A::quit},
    };
    return table;
}

Variant ApplicationObject::drawings(Args& a) {
    s_->checkAlive(a.where());
    return Variant(std::make_shared<DrawingsObject>(s_));
}

Variant ApplicationObject::activeDrawing(Args& a) {
    s_->checkAlive(a.where());
    engine::Drawing* d = s_->app.activeDrawing();
    if (!d) return Variant(automation::ObjectRef());
    return Variant(std::make_shared<DrawingObject>(s_, d->id()));
}

Variant ApplicationObject::properties(Args& a) {
    s_->checkAlive(a.where());
    return Variant(std::make_shared<PropertiesObject>(s_, PropertiesOwner{}));
}

Variant ApplicationObject::snapMode(Args& a) {
    s_->checkAlive(a.where());
    return Variant(s_->app.snapMode());
}

void ApplicationObject::setSnapMode(Args& a) {
    s_->checkAlive(a.where());
    s_->app.setSnapMode(argInteger(a, a.size() - 1));
}

Variant ApplicationObject::path(Args& a) {
    s_->checkAlive(a.where());
    return Variant(utf16(s_->app.path()));
}

Variant ApplicationObject::quit(Args& a) {
    s_->checkAlive(a.where());
    s_->bindings.clear();
    s_->app.quit();
    s_->regenMethods.clear();
    return {};
}

}  // namespace quillex::objects
