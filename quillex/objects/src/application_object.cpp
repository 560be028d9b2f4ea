/*
 * Builds the root object of the object model and answers its members. newApplicationObject makes a
 * Session, gives its engine the installation folder and the handler that regenerates graphics, and
 * only then wraps it in an ApplicationObject. The members call checkAlive before they touch the
 * engine, then pass a plain value through or hand out a new child object that shares the same
 * Session.
 */
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>

#include "classes.h"
#include "convert.h"

namespace quillex::objects {

namespace {
// The folder of the program or library these objects are linked into: for a program the
// kernel's name of its file, whatever name or folder it was started by.
std::string installationFolder() {
    if (const char* env = std::getenv("QX_HOST_PATH"); env && *env) return env;
    Dl_info info{};
    link_map* object = nullptr;
    link_map* program = nullptr;
    // With a null name dlopen gives the main program, and RTLD_NOLOAD loads nothing new. Its link
    // map is compared below with that of the object holding this function, to tell a library from
    // the program itself.
    void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (self) ::dlinfo(self, RTLD_DI_LINKMAP, &program);
    const bool found = ::dladdr1(reinterpret_cast<const void*>(&installationFolder), &info,
                                 reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) != 0;
    if (self) ::dlclose(self);
    std::error_code ec;
    // Different link maps mean this code sits in a shared library, whose folder is then the
    // answer. If its path cannot be resolved, the program's folder is used instead.
    if (found && object != program && info.dli_fname) {
        const auto library = std::filesystem::canonical(info.dli_fname, ec);
        if (!ec) return library.parent_path().string();
    }
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}
}  // namespace

automation::ObjectRef makeGraphic(const SessionPtr& s, engine::DrawingId d, engine::GraphicId g) {
    return std::make_shared<GraphicObject>(s, d, g);
}

std::shared_ptr<ApplicationObject> newApplicationObject() {
    auto s = std::make_shared<Session>();
    s->app.setPath(installationFolder());
    // The session owns the engine and the engine keeps the handler, so a shared_ptr captured there
    // would form a cycle and the session would never be freed.
    std::weak_ptr<Session> weak = s;
    s->app.setRegenHandler([weak](engine::Drawing& d, engine::Index g) {
        if (auto session = weak.lock()) regenerateThroughPlugin(session, d, g);
    });
    return std::make_shared<ApplicationObject>(s);
}

ApplicationObject::~ApplicationObject() = default;

std::span<const Member<ApplicationObject>> ApplicationObject::members() {
    using A = ApplicationObject;
    // Static because the returned span points into the table after the call has ended.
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
    // With no active drawing the answer is an empty object reference, not an error.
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
    // The value being assigned is the last argument.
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
