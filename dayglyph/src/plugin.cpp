// The library's identity and its self-registration entry points.

#include <cstdint>

#include "automation/plugin.h"
#include "regen.h"

namespace {

const automation::PluginClass kClasses[] = {{
    .progId = "Todaymark.Regen",
    .classId = "{379EF490-5BB4-4B1D-B616-F8792D68F24E}",
    .className = "Regen",
    .threading = "Apartment",
    .typeLibrary = "Todaymark",
    .typeLibraryVersion = "1.0",
    .locale = 0x409,
    .description = "Display coordinates as text example",
    .create = &dayglyph::createRegen,
}};

}  // namespace

extern "C" QX_EXPORT std::int32_t DllRegisterServer() {
    return automation::plugin::registerServer(kClasses, &kClasses);
}

extern "C" QX_EXPORT std::int32_t DllUnregisterServer() {
    return automation::plugin::unregisterServer(kClasses);
}

extern "C" QX_EXPORT std::int32_t DllGetClassObject(const char* id, automation::FactoryOut out) {
    return automation::plugin::getClassObject(kClasses, id, out);
}

// The page window and the toolkit's records of its classes live in this library for the rest
// of the process, so it is never unloaded.
extern "C" QX_EXPORT std::int32_t DllCanUnloadNow() {
    return automation::plugin::kFalse;
}
