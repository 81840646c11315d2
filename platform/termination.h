// Ending on a signal: SIGINT, SIGTERM and SIGHUP ask the engine to end the way
// closing its window does, so that its own shutdown runs (logs written, global
// data saved) instead of the process dying where it stands.
#pragma once

namespace koru::platform {

// Installs the handlers (again after a reset). A second signal of a kind that
// has come once ends the process the system's way: a stuck shutdown can
// still be interrupted.
void InstallTerminationHandlers();
// True once one of the signals has come; the message pump then reports the
// window closed.
bool TerminationRequested();
void ResetTerminationForTests();

}  // namespace koru::platform
