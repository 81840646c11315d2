#include "screens/backlog.h"

namespace koru::screens {

void RepeatBacklogScrollButton() {}
void CloseListBacklog() {}
void CloseRewindBacklog() {}

void DrawListBacklog() {}

}  // namespace koru::screens
