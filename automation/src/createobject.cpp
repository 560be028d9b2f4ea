/*
 * Turns a ProgID or class id into a live object: it looks up the registration, loads the library
 * it names, asks that library's DllGetClassObject for a factory and lets the factory create the
 * instance. Failures are thrown as an Error that carries the id the caller gave. loadClassLibrary
 * stops after the load. The table of loaded libraries is the only shared state, and its lock is
 * released before any entry point or factory runs.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "automation/classregistry.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "automation/plugin.h"

namespace automation {

namespace {

// The cast to unsigned prints negative codes in two's complement, so -1 gives 0xFFFFFFFF.
std::string hex(std::int32_t code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
    return buf;
}

// Libraries stay loaded for the life of the process: objects and factories they created may
// outlive any one call.
void* loadLibrary(std::string_view id, const ClassRegistration& r) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    // Held during dlopen too, so two threads cannot load and record the same path at once. The
    // mutex is not recursive: code that runs while a library loads must not come back here.
    const std::lock_guard lock(mutex);
    // The key is the path as registered, so classes in one library share a handle. Failures are
    // not recorded, and a later call tries again.
    if (const auto it = loaded.find(r.library); it != loaded.end()) return it->second;

    const std::string named = "the library \"" + r.library + "\" of class " + r.classId;
    if (r.library.empty())
        throw Error::cannotCreate(id, "class " + r.classId + " names no library");
    struct stat st {};
    if (::stat(r.library.c_str(), &st) != 0) throw Error::cannotCreate(id, named + " is missing");
    ::dlerror();
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later
    // call. RTLD_LOCAL keeps the libraries' symbols apart, as each exports the same entry point
    // name.
    void* handle = ::dlopen(r.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, because dlerror clears the message as it returns it.
        const char* why = ::dlerror();
        throw Error::cannotCreate(
            id, named + " cannot be loaded: " + (why ? why : "unknown loader failure"));
    }
    loaded.emplace(r.library, handle);
    return handle;
}

ClassRegistration registered(std::string_view progIdOrClassId) {
    auto r = classes::find(progIdOrClassId);
    if (!r) throw Error::classNotRegistered(progIdOrClassId);
    return *std::move(r);
}

}  // namespace

void loadClassLibrary(std::string_view progIdOrClassId) {
    loadLibrary(progIdOrClassId, registered(progIdOrClassId));
}

ObjectRef createObject(std::string_view progIdOrClassId) {
    const ClassRegistration r = registered(progIdOrClassId);
    void* handle = loadLibrary(progIdOrClassId, r);
    const std::string named = "the library \"" + r.library + "\" of class " + r.classId;

    auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (!getClassObject)
        throw Error::cannotCreate(progIdOrClassId, named + " has no entry point DllGetClassObject");

    std::shared_ptr<ClassFactory> factory;
    const std::int32_t status = getClassObject(r.classId.c_str(), &factory);
    // Both are checked, since a library can report success and still leave the factory empty.
    if (status != plugin::kOk || !factory)
        throw Error::cannotCreate(progIdOrClassId,
                                  named + " gave no class object (status " + hex(status) + ")");
    ObjectRef object;
    try {
        object = factory->createInstance();
    } catch (const Error& e) {
        // Keeps the number and source of the object's own error and only puts the id in front of
        // the description, so callers can still act on the number.
        throw Error(
            e.number(),
            "Cannot create object \"" + std::string(progIdOrClassId) + "\": " + e.description(),
            e.source());
    } catch (const std::exception& e) {
        throw Error::cannotCreate(progIdOrClassId, named + " failed to create it: " + e.what());
    }
    if (!object) throw Error::cannotCreate(progIdOrClassId, named + " created no object");
    return object;
}

}  // namespace automation
