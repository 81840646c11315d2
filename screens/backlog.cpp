#include "screens/backlog.h"

namespace koru::screens {

void RepeatBacklogScrollButton() {}
void CloseListBacklog() {}
void CloseRewindBacklog() {}

}  // namespace koru::screens
