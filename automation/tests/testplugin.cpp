// A small plug-in for the class registry tests: one creatable class and one whose factory
// fails.

#include <stdexcept>

#include "automation/dispatch.h"
#include "automation/plugin.h"

namespace {

class Tally : public automation::Dispatchable<Tally> {
  public:
    static constexpr std::string_view kTypeName = "Tally";
    static std::span<const automation::Member<Tally>> members() {
        // Static, so the returned span stays valid after the call.
        static const automation::Member<Tally> table[] = {
            {.name = "Count", .get = &Tally::count},
            {.name = "Bump", .get = &Tally::bump},
        };
        return table;
    }

  private:
    automation::Variant count(automation::Args&) { return count_; }
    // Returns the count after the increment, so the first Bump of a new object answers 1.
    automation::Variant bump(automation::Args&) { return ++count_; }
    std::int32_t count_ = 0;
};

automation::ObjectRef createTally() {
    return std::make_shared<Tally>();
}
// Throws a standard exception rather than automation::Error, so a caller meets a failure that
// carries no error number.
automation::ObjectRef createBroken() {
    throw std::runtime_error("the test class refuses");
}

// The progId and classId identify a class and create points to its factory. Broken leaves locale
// out and gets the member's default.
constexpr automation::PluginClass kClasses[] = {
    {.progId = "QxTest.Tally",
     .classId = "{6A0B3C1E-2D4F-4A5B-9C8D-7E6F5A4B3C2D}",
     .className = "Tally",
     .threading = "Apartment",
     .typeLibrary = "QxTest",
     .typeLibraryVersion = "1.0",
     .locale = 0x409,
     .description = "Test tally",
     .create = &createTally},
    {.progId = "QxTest.Broken",
     .classId = "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}",
     .className = "Broken",
     .threading = "Apartment",
     .typeLibrary = "QxTest",
     .typeLibraryVersion = "1.0",
     .description = "Test class whose factory fails",
     .create = &createBroken},
};

}  // namespace

// Stands outside the unnamed namespace, because names in there have internal linkage and could not
// be found from outside the plug-in.
QX_PLUGIN_ENTRY_POINTS(kClasses)
