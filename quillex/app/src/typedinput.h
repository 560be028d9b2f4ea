#pragma once

// What the command line understands: command names and their short aliases, and points typed
// as CAD users type them. Kept apart from the window so the rules read plainly.
//
//   x,y     absolute               @dx,dy  relative to the last point
//   d<a     polar from the origin  @d<a    polar from the last point (a in degrees)
//   d       a distance from the last point towards the pointer (along the rubber band)

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "quillex/engine/geometry.h"

namespace quillex::app {

struct CommandName {
    const char* name;   // as the command line shows it ("LINE")
    const char* alias;  // its short form ("L")
    const char* hint;   // what it does (to translate in the context "quillex::app")
};

// The commands the command line runs, in the order completion offers them.
const std::vector<CommandName>& commandNames();

// The command a typed word names, by its name or alias in any case; nothing for another word.
std::optional<QString> commandNamed(const QString& word);

// The command names that start with the typed prefix (any case), in order.
QStringList commandsStartingWith(const QString& prefix);

// The point the text gives, or nothing when it is no point (or a relative one without a last
// point, a distance without a direction). `towards` is the pointer's point, for a distance.
std::optional<engine::Point3> typedPoint(const QString& text,
                                         const std::optional<engine::Point3>& last,
                                         const std::optional<engine::Point3>& towards);

// A plain number as typed ("2.5", "-1e3"); nothing for anything else.
std::optional<double> typedNumber(const QString& text);

// The unit direction at `degrees` anticlockwise from the x axis; exact along the axes.
void unitAt(double degrees, double& x, double& y);

}  // namespace quillex::app
