#include "script/logs.h"

namespace koru::script {

void SaveDebugLogs() {}

}  // namespace koru::script
