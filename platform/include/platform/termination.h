#pragma once

namespace platform {

// From now on SIGTERM, SIGINT and SIGHUP end the running event loop as a quit request would:
// the work under way (a save, a call being answered) finishes and the program winds down as it
// does on Quit. A second signal while it winds down ends the process at once. Call once, after
// the application object exists.
void quitOnTerminationSignals();

}  // namespace platform
