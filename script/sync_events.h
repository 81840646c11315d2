// Events timed to the start of a voice.
#pragma once

#include <cstdint>
#include <string>

namespace koru::script {

void RunSyncEvents();

}  // namespace koru::script
