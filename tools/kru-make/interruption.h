// Ending on SIGINT, SIGTERM or SIGHUP without leaving anything half made: the
// signal is only noted, the make step stops at its next script, its workers
// end after theirs, every temporary is removed on the way out, and then the
// command ends by that same signal, as it would have without a handler.
#pragma once

namespace koru::make_step {

// Notes each of the three signals from here on, in this process and in the
// workers it makes, except one ignored from the start (a job started in the
// background keeps ignoring Ctrl-C). Unlike the engine's, a second signal is
// noted too: the way out is short, and cutting it off would leave temporaries.
void NoteInterruptions();
// The signal noted first, or 0.
int Interruption();
// When a signal was noted, ends the process by it, as the system would have;
// otherwise returns.
void EndIfInterrupted();

}  // namespace koru::make_step
