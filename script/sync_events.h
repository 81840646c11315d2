// Events timed to the start of a voice.
#pragma once

#include <cstdint>
#include <string>

namespace koru::script {

// The kit's clock when the last CV started its voice; events are timed from it.
inline int32_t gSyncBaseTime = 0;

void RunSyncEvents();
// Forgets every pending event (a new voice starts a new timeline).
void ClearSyncEvents();

}  // namespace koru::script
