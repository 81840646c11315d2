// The backlog screens.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void RepeatBacklogScrollButton();
void CloseListBacklog();
void CloseRewindBacklog();

}  // namespace koru::screens
