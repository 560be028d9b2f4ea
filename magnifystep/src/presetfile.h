#pragma once

#include <QString>

// The preset file: five zoom factors in an INI file in the host's installation folder. When
// that folder cannot be written (an installed host's), reads and writes go to a per-user copy,
// $XDG_CONFIG_HOME/quillex/MagnifySteps.ini, once it exists: the first write makes it from the
// installation's file, so the user's presets survive and the other keys stay. A writable
// folder is used as it is. Without an installation folder (an empty or relative one, which
// would put the file in / or the current folder) the per-user copy is the file.
namespace magnifystep {

inline constexpr int kPresetCount = 5;

// The preset file of an installation folder: the folder followed by "MagnifySteps.ini".
QString presetFilePath(const QString& folder);

// The per-user copy of the preset file.
QString userPresetFilePath();

// Preset `index` from the file (or its per-user copy). A missing file or key reads as 2; so does a
// value that is not a usable zoom factor (not a number, an empty one included, or out of range), so
// a damaged file never stops the picker. At most 49 characters of a value are read.
double readPreset(const QString& path, int index);

// Writes preset `index` as general number text, creating the file and section when missing
// (into the per-user copy when the folder cannot be written). False when the file cannot be
// written; the picker ignores that.
bool writePreset(const QString& path, int index, double value);

}  // namespace magnifystep
