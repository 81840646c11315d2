// Single-instance guard: a lock file standing in for a named mutex.
#pragma once

#include <string>

namespace koru::platform {

// Takes the lock named `name`; answers false when another process holds it or
// the lock file cannot be opened safely.
bool AcquireInstanceLock(const std::string& name);
void ReleaseInstanceLock();
// The lock file's path for `name`: $XDG_RUNTIME_DIR, else the user's cache folder.
std::string InstanceLockPath(const std::string& name);

}  // namespace koru::platform
