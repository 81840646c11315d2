#include "screens/backlog.h"

#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"

namespace koru::screens {

void RepeatBacklogScrollButton() {}
void CloseListBacklog() {}
void CloseRewindBacklog() {}

void DrawListBacklog() {}

void ClearBacklog() {
  presentation::gPageLines.Clear();
  for (platform::StringList& list : presentation::gBacklogLists) list.Clear();
}

void HandleListBacklogClick(int) {}
void HandleRewindBacklogClick(int) {}
void EndBacklogScrollDrag() {}
void TrackListBacklogHover() {}
void ScrollListBacklog() {}
void ScrollRewindBacklog() {}
void OpenListBacklog() {}
void OpenRewindBacklog() {}

void RebuildListBacklogGraphs() {}

}  // namespace koru::screens
