// The library's self-registration entry points and its one creatable class.

#include "automation/plugin.h"
#include "steptool.h"

namespace {

// Each call makes a separate StepTool; they can coexist because the class has no data of its own
// and shares one picker.
automation::ObjectRef createStepTool() {
    return std::make_shared<magnifystep::StepTool>();
}

// Designated initialisers must keep the order in which PluginClass declares its fields.
constexpr automation::PluginClass kClasses[] = {
    {.progId = "MagnifyStep.StepTool",
     .classId = "{1E01A3CA-C6C8-4D06-982E-6703A8F314A3}",
     .className = "StepTool",
     .threading = "Apartment",
     .typeLibrary = "MagnifyStep",
     .typeLibraryVersion = "1.0",
     .locale = 0x409,
     .description = "MagnifyStep zoom factor tool",
     .create = &createStepTool},
};

}  // namespace

QX_PLUGIN_ENTRY_POINTS(kClasses)
