#include "draftbench/routines/mainroutines.h"

namespace draftbench {

MainRoutines::MainRoutines(EngineModule& engine, MainForm& form) : engine_(engine), form_(form) {}

void MainRoutines::ResetInteractionState() {
    state_.SpaceSwitching = false;
    state_.LineToolOn = false;
    state_.SelectToolOn = false;
    state_.FirstPointSet = false;
    state_.LastMouseX = -1;
    state_.LastMouseY = -1;
    state_.LinesAdded = 0;
    state_.SnapToVertexOn = false;
    // Without an engine there is no snap mode to remember; 0 is the engine's own default.
    state_.SavedSnapMode = 0;
    if (engine_.EngineApp) state_.SavedSnapMode = engine_.EngineApp.SnapMode();
}

}  // namespace draftbench
