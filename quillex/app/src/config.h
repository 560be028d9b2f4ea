#pragma once

// Which regen methods and tools the host program offers: two lists of registered names in the
// user's settings, editable from the command line.

#include <QString>
#include <QStringList>
#include <functional>

namespace quillex::app {

struct PluginConfig {
    QStringList regenMethods;
    QStringList tools;

    // The stored lists; the defaults when nothing is stored.
    static PluginConfig load();
    // Stores both lists. False when the settings could not be written.
    bool save() const;
    // Lets `change` edit the stored lists and stores the result, under the settings file's
    // writers' lock, so edits by programs running at once are all kept. `result` is what was
    // stored. False when the settings could not be read or written; nothing is changed then,
    // and `failure` names the file and the reason.
    static bool edit(const std::function<void(PluginConfig&)>& change, PluginConfig& result,
                     QString& failure);
};

// Why `name` cannot stand in a list as a registered name (empty, or with a blank, a
// separator or a quotation mark in it); empty when it can.
QString nameProblem(const QString& name);

// Caps the threads a redraw or an open takes at the user's setting, Threads in the section
// Performance of the program's settings (a whole number from 1); anything else sets no cap.
void applyThreadSetting();

inline constexpr const char* kDefaultRegenMethod = "Todaymark.Regen";
inline constexpr const char* kDefaultTool = "MagnifyStep.StepTool";

}  // namespace quillex::app
