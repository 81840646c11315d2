// Fires the timed sync events that have fallen due, through the layers and
// the sound channels that own what they change.
#pragma once

namespace koru::presentation {

// Once per scene frame, after the interpreter's stepping.
void RunSyncEvents();

}  // namespace koru::presentation
