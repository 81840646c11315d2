// The backlog screens.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void RepeatBacklogScrollButton();
void CloseListBacklog();
void CloseRewindBacklog();

void DrawListBacklog();

}  // namespace koru::screens
