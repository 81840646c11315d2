// The backlog screens.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void RepeatBacklogScrollButton();
void CloseListBacklog();
void CloseRewindBacklog();

// Opens the list backlog (sub-screen ListBacklog).
void OpenListBacklog();

void DrawListBacklog();

// Empties the page lines and the four backlog lists (a new game, a scene
// replay, a selection-tree jump).
void ClearBacklog();

}  // namespace koru::screens
