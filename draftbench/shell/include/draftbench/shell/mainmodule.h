#pragma once

#include <memory>

#include "draftbench/routines/enginemodule.h"
#include "draftbench/shell/frmmain.h"

namespace draftbench {

// The start-up: shows the splash, starts the engine, closes the splash, then shows the main
// window, which it returns. The program runs while one of its windows is open.
std::unique_ptr<frmMain> Main(EngineModule& engine);

// The program: sets up the application object's names, runs Main and the event loop.
int RunDraftbench(int argc, char** argv, EngineFactory factory = registeredEngine());

}  // namespace draftbench
