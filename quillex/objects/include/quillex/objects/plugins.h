#pragma once

// What the host program needs of regen-method and tool plug-ins: their descriptions for its
// menus, the property page of a parametric graphic, and a tool's commands, picture, status and
// run. Every plug-in call goes by member name; a plug-in that fails or answers with the wrong
// types or array shapes raises automation::Error here.

#include <string>
#include <vector>

#include "automation/variant.h"

namespace quillex::objects {

struct RegenMethodInfo {
    std::string name;  // the registered name
    std::u16string description;
    std::u16string classId;
};

// Creates (or reuses) the regen method registered as `name` for that application.
RegenMethodInfo describeRegenMethod(const automation::ObjectRef& application,
                                    const std::string& name);

// Runs the property page of a parametric graphic: GetPageInfo, then per page PageControls
// (load), PropertyPages, PageControls (save) after OK, PageDone; regenerates the graphic when
// anything was saved. Returns whether anything was saved.
bool runPropertyPage(const automation::ObjectRef& graphic);

struct ToolCommand {
    std::u16string name;                   // "O&ptions|&MagnifyStep"
    std::vector<std::u16string> captions;  // the non-empty menu captions
    std::u16string statusPrompt;
    std::u16string toolTip;
    bool enabled = true;
    bool wantsUpdates = false;
};

// A tool plug-in with the Tool object the host hands it.
class ToolPlugin {
  public:
    // Creates the tool registered as `name` and calls its Initialize.
    ToolPlugin(const automation::ObjectRef& application, const std::string& name);

    const std::string& name() const { return name_; }
    std::u16string description() const;
    std::vector<ToolCommand> commands() const;
    // The button picture (GetPicture); none when the tool has none.
    automation::ObjectRef picture(bool large) const;
    // UpdateToolStatus: the tool may change both flags.
    void updateStatus(bool& enabled, bool& checked) const;
    bool run() const;

  private:
    std::string name_;
    automation::ObjectRef plugin_;
    automation::ObjectRef tool_;
};

}  // namespace quillex::objects
