#pragma once

// A tool's button picture, an automation object with Width, Height and Pixels, as an icon.

#include <QIcon>

#include "automation/variant.h"

namespace quillex::app {

// Magenta pixels are the picture's background and become transparent. No object: no icon.
// Raises automation::Error when the object is not a readable picture.
QIcon toolIcon(const automation::ObjectRef& picture);

}  // namespace quillex::app
