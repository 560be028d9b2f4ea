#pragma once

#include "form1.h"

// The library's one picker window, shared by every StepTool object.
namespace magnifystep {

// The picker; the first reference creates and loads it.
Form1& Picker();
// Whether the picker is loaded now.
bool PickerLoaded();
// Unloads the picker; the next reference loads a fresh one.
void UnloadPicker();

}  // namespace magnifystep
