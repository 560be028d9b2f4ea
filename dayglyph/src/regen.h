#pragma once

// The regen method class `Regen` and its default interface `_Regen`: the 18 members of the
// host's regen-method contract, which the host calls by name.

#include <span>
#include <string_view>

#include "automation/dispatch.h"

namespace dayglyph {

// Holds no data: everything that lasts lives in the host's graphic, and the one page window
// is shared by the whole library.
class Regen final : public automation::Dispatchable<Regen> {
  public:
    static constexpr std::string_view kTypeName = "_Regen";
    static std::span<const automation::Member<Regen>> members();

    automation::Variant Description(automation::Args& a);
    automation::Variant ClassID(automation::Args& a);
    automation::Variant GetPropertyInfo(automation::Args& a);
    automation::Variant GetPageInfo(automation::Args& a);
    automation::Variant GetWizardInfo(automation::Args& a);
    automation::Variant GetEnumNames(automation::Args& a);
    automation::Variant PageControls(automation::Args& a);
    automation::Variant PageDone(automation::Args& a);
    automation::Variant PropertyPages(automation::Args& a);
    automation::Variant Wizard(automation::Args& a);
    automation::Variant OnGeometryChanged(automation::Args& a);
    automation::Variant OnGeometryChanging(automation::Args& a);
    automation::Variant OnNewGraphic(automation::Args& a);
    automation::Variant OnCopyGraphic(automation::Args& a);
    automation::Variant OnPropertyChanged(automation::Args& a);
    automation::Variant OnPropertyChanging(automation::Args& a);
    automation::Variant OnPropertyGet(automation::Args& a);
    // The contract member `Regen` (C++ keeps the class's own name for its constructor).
    automation::Variant RegenGraphic(automation::Args& a);
};

// A new `Regen` object, as the library's class object hands it out.
automation::ObjectRef createRegen();

}  // namespace dayglyph
