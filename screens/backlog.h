// The backlog screens.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void RepeatBacklogScrollButton();
void CloseListBacklog();
void CloseRewindBacklog();

void DrawListBacklog();

// Empties the page lines and the four backlog lists (a new game, a scene
// replay, a selection-tree jump).
void ClearBacklog();

void HandleListBacklogClick(int buttons);
void HandleRewindBacklogClick(int buttons);
void EndBacklogScrollDrag();
void TrackListBacklogHover();
void ScrollListBacklog();
void ScrollRewindBacklog();
void OpenListBacklog();
void OpenRewindBacklog();
// The list backlog's graphs made again from its soft images (after the graphs were lost).
void RebuildListBacklogGraphs();

}  // namespace koru::screens
