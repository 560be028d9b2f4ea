#pragma once

// The one page window of the loaded library, shared by every Regen object and graphic:
// absent, present and hidden, or shown.

#include "frmcoordtext.h"

namespace dayglyph::page {

// The present window, or none. Raises automation::Error when called off the toolkit's thread.
frmCoordText* find();
// The present window, created hidden and empty when absent. Raises automation::Error when no
// window can be used here (no widget application, or not its thread).
frmCoordText& ensure();
// Leaves the window absent. A window being shown is hidden now and freed once its showing
// returns, so the caller of the modal showing never holds a freed window.
void discard();
// Shows the window modally (created first when absent); DialogCanceled of that showing.
bool show();

}  // namespace dayglyph::page
