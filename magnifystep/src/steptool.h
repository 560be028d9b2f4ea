#pragma once

#include <QImage>
#include <optional>
#include <span>

#include "automation/dispatch.h"

namespace magnifystep {

// The tool the host loads: one command that lets the user pick one of five preset zoom
// factors and sets the host's "MagnifyStep" property to it. Keeps no state; the members
// work from their arguments, the library's resources and the picker.
class StepTool : public automation::Dispatchable<StepTool> {
  public:
    static constexpr std::string_view kTypeName = "StepTool";
    // The tool contract, in slot order.
    static std::span<const automation::Member<StepTool>> members();

  private:
    automation::Variant Description(automation::Args&);
    automation::Variant GetToolInfo(automation::Args& a);
    automation::Variant CopyBitmap(automation::Args& a);
    automation::Variant GetPicture(automation::Args& a);
    automation::Variant Initialize(automation::Args& a);
    automation::Variant UpdateToolStatus(automation::Args& a);
    automation::Variant Run(automation::Args& a);

    // The button picture, or nothing after reporting why it could not be loaded.
    static std::optional<QImage> LoadToolPicture(bool largeImage, bool monoImage);
};

}  // namespace magnifystep
