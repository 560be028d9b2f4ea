/*
 * Gives a plugin library its entry points for registering its classes, removing them and handing
 * out factories. Outcomes are status codes. Registration and removal run through guarded, which
 * keeps the failure text for lastError, while getClassObject reports by code alone and leaves that
 * text unchanged.
 */
#include "automation/plugin.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "automation/classregistry.h"
#include "automation/error.h"

namespace automation::plugin {

namespace {

// One text per thread, so lastError must be called on the thread whose call failed.
thread_local std::string lastFailure;

class FunctionFactory final : public ClassFactory {
  public:
    // Holds a bare function pointer, so the library with that function must stay loaded while the
    // factory is in use.
    explicit FunctionFactory(ObjectRef (*create)()) : create_(create) {}
    ObjectRef createInstance() override { return create_(); }

  private:
    ObjectRef (*create_)();
};

// Runs a registration step; any failure becomes a status code and lastError().
template <class F>
std::int32_t guarded(F&& step) {
    // Cleared first, so after a success lastError is empty and not left over from an earlier call.
    lastFailure.clear();
    try {
        step();
        return kOk;
    } catch (const std::exception& e) {
        lastFailure = e.what();
    } catch (...) {
        lastFailure = "unknown failure";
    }
    return kRegistrationFailed;
}

}  // namespace

std::int32_t registerServer(std::span<const PluginClass> classes, const void* addressInLibrary) {
    return guarded([&] {
        Dl_info info{};
        // dladdr returns zero on failure, not on success.
        if (!addressInLibrary || ::dladdr(addressInLibrary, &info) == 0 || !info.dli_fname)
            throw Error::invalidCall("cannot tell which library holds the classes");
        char resolved[PATH_MAX];
        // Prefers the absolute path, since a relative one would depend on the working directory;
        // if it cannot be resolved, the loader's name is kept.
        const std::string library =
            ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        for (const PluginClass& c : classes) {
            ClassRegistration r;
            r.progId = c.progId;
            r.classId = c.classId;
            r.className = c.className;
            r.library = library;
            r.threading = c.threading;
            r.typeLibrary = c.typeLibrary;
            r.typeLibraryVersion = c.typeLibraryVersion;
            r.locale = c.locale;
            r.description = c.description;
            classes::add(r);
        }
    });
}

std::int32_t unregisterServer(std::span<const PluginClass> classes) {
    return guarded([&] {
        // By class id only: the ProgID goes with it when it still names this class, and
        // stays when another library has taken it over since.
        for (const PluginClass& c : classes) classes::remove(c.classId);
    });
}

std::int32_t getClassObject(std::span<const PluginClass> classes, const char* id, FactoryOut out) {
    if (!id || !out) return kInvalidArgument;
    const std::string_view wanted(id);
    for (const PluginClass& c : classes) {
        // An entry without a create function is never matched, even when its id fits.
        if (!c.create) continue;
        if (equalsIgnoreCase(c.classId, wanted) || equalsIgnoreCase(c.progId, wanted)) {
            // Making the factory can throw; the exception becomes a status code here.
            try {
                *out = std::make_shared<FunctionFactory>(c.create);
            } catch (...) {
                return kClassNotAvailable;
            }
            return kOk;
        }
    }
    return kClassNotAvailable;
}

std::string lastError() {
    return lastFailure;
}

}  // namespace automation::plugin
