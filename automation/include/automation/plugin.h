#pragma once

// What a plug-in library exports, and the helpers that implement its entry points.
//
// A plug-in defines its classes in one table at namespace scope and exports the four
// self-registration entry points over it with one line:
//
//   QX_PLUGIN_ENTRY_POINTS(kClasses)
//
// The library stays loaded once used (DllCanUnloadNow answers "no"): its windows and the
// toolkit's records of their classes live in it for the rest of the process.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "automation/variant.h"

#define QX_EXPORT __attribute__((visibility("default")))

// Defines DllRegisterServer, DllUnregisterServer, DllGetClassObject and DllCanUnloadNow over a
// table of automation::PluginClass. Entry points must be extern "C" functions of the library
// itself, which only a definition in the library's own source can give.
#define QX_PLUGIN_ENTRY_POINTS(classes)                                                 \
    extern "C" QX_EXPORT std::int32_t DllRegisterServer() {                             \
        return ::automation::plugin::registerServer(classes, &classes);                 \
    }                                                                                   \
    extern "C" QX_EXPORT std::int32_t DllUnregisterServer() {                           \
        return ::automation::plugin::unregisterServer(classes);                         \
    }                                                                                   \
    extern "C" QX_EXPORT std::int32_t DllGetClassObject(const char* id,                 \
                                                        ::automation::FactoryOut out) { \
        return ::automation::plugin::getClassObject(classes, id, out);                  \
    }                                                                                   \
    extern "C" QX_EXPORT std::int32_t DllCanUnloadNow() {                               \
        return ::automation::plugin::kFalse;                                            \
    }

namespace automation {

// Creates instances of one class.
class ClassFactory {
  public:
    virtual ~ClassFactory() = default;
    virtual ObjectRef createInstance() = 0;
};
using FactoryOut = std::shared_ptr<ClassFactory>*;

// One creatable class of a plug-in, with the identity it registers under.
struct PluginClass {
    std::string_view progId;              // "Todaymark.Regen"
    std::string_view classId;             // "{379EF490-5BB4-4B1D-B616-F8792D68F24E}"
    std::string_view className;           // "Regen"
    std::string_view threading;           // "Apartment"
    std::string_view typeLibrary;         // "Todaymark"
    std::string_view typeLibraryVersion;  // "1.0"
    std::int32_t locale = 0x409;
    std::string_view description;
    ObjectRef (*create)() = nullptr;
};

namespace plugin {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFalse = 1;
inline constexpr std::int32_t kClassNotAvailable = -2147221231;   // 0x80040111
inline constexpr std::int32_t kRegistrationFailed = -2147220472;  // 0x80040208
inline constexpr std::int32_t kInvalidArgument = -2147024809;     // 0x80070057

// Enters every class into the user's class registry with the path of the library that holds
// `addressInLibrary`.
std::int32_t registerServer(std::span<const PluginClass> classes, const void* addressInLibrary);
std::int32_t unregisterServer(std::span<const PluginClass> classes);
// `id` is a class id or a ProgID.
std::int32_t getClassObject(std::span<const PluginClass> classes, const char* id, FactoryOut out);
// Why the last registerServer/unregisterServer on this thread failed, for the tool to print.
std::string lastError();
}  // namespace plugin

// The C signatures of the entry points, as the loader resolves them.
extern "C" {
using DllRegisterServerFn = std::int32_t (*)();
using DllUnregisterServerFn = std::int32_t (*)();
using DllGetClassObjectFn = std::int32_t (*)(const char* id, FactoryOut out);
using DllCanUnloadNowFn = std::int32_t (*)();
}

}  // namespace automation
