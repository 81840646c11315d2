#include "script/sync_events.h"

namespace koru::script {

void RunSyncEvents() {}

}  // namespace koru::script
