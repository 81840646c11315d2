#include "script/sync_events.h"

namespace koru::script {

void RunSyncEvents() {}
void ClearSyncEvents() {}

}  // namespace koru::script
