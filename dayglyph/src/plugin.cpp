// The library's identity and its self-registration entry points.

#include <cstdint>

#include "automation/plugin.h"
#include "regen.h"

namespace {

// The classId is a different identifier from the string Regen::ClassID returns, so changing one
// does not call for changing the other. A further class needs its own entry.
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

QX_PLUGIN_ENTRY_POINTS(kClasses)
