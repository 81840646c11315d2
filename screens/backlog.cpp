#include "screens/backlog.h"

namespace koru::screens {

void RepeatBacklogScrollButton() {}
void CloseListBacklog() {}
void CloseRewindBacklog() {}

void DrawListBacklog() {}

void HandleListBacklogClick(int) {}
void HandleRewindBacklogClick(int) {}
void EndBacklogScrollDrag() {}
void TrackListBacklogHover() {}
void ScrollListBacklog() {}
void ScrollRewindBacklog() {}
void OpenListBacklog() {}
void OpenRewindBacklog() {}

}  // namespace koru::screens
