// Events timed to the start of a voice.
#pragma once

#include <cstdint>
#include <string>

namespace koru::script {

void RunSyncEvents();
// Forgets every pending event (a new voice starts a new timeline).
void ClearSyncEvents();

}  // namespace koru::script
