#pragma once

#include <QString>

// The preset file: five zoom factors in an INI file in the host's installation folder.
namespace magnifystep {

inline constexpr int kPresetCount = 5;

// The preset file of an installation folder: the folder followed by "MagnifySteps.ini".
QString presetFilePath(const QString& folder);

// Whether a value can be a zoom factor: above zero and below 1e15, the numbers the general
// number text writes in full. Anything else would hand the host a zoom that flips, collapses
// or overflows the view, and give its button a caption hundreds of digits long.
bool isUsablePreset(double value);

// Preset `index` from the file. A missing file or key reads as 2; so does a value that is
// not a usable zoom factor (not a number, an empty one included, or out of range),
// so a damaged file never stops the picker. At most 49 characters of a value are read.
double readPreset(const QString& path, int index);

// Writes preset `index` as general number text, creating the file and section when missing.
// False when the file cannot be written; the picker ignores that.
bool writePreset(const QString& path, int index, double value);

}  // namespace magnifystep
