// The sequence and error logs.
#pragma once

#include <cstdint>
#include <string>

namespace koru::script {

// Writes the logs whose developer switches are on.
void SaveDebugLogs();

}  // namespace koru::script
