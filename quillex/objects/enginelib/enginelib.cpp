// The entry points of the in-process engine library. Each creation is a fresh Application
// owned by its creator.

#include "automation/plugin.h"
#include "quillex/objects/host.h"

namespace {

automation::ObjectRef createApplication() {
    return quillex::objects::createApplication();
}

const automation::PluginClass kClasses[] = {{
    .progId = "Quillex.Application",
    .classId = "{8B3D6F12-4C7A-4E59-9A1E-2F6D0C5B7E43}",
    .className = "Application",
    .threading = "Apartment",
    .typeLibrary = "Quillex",
    .typeLibraryVersion = "1.0",
    .locale = 0x409,
    .description = "Quillex drawing engine",
    .create = &createApplication,
}};

}  // namespace

QX_PLUGIN_ENTRY_POINTS(kClasses)
