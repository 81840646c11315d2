// Single-instance guard: a lock file standing in for a named mutex.
#pragma once

#include <string>

namespace koru::platform {

// Takes the lock named `name`; answers false, with one line on standard error
// saying why (and, when another process holds it, which lock file and what to
// do), when another process holds it or the lock file cannot be used safely (a
// link, anything but a regular file, another user's file).
bool AcquireInstanceLock(const std::string& name);
void ReleaseInstanceLock();
// The lock file's path for `name`: $XDG_RUNTIME_DIR, else the user's cache
// folder, else a name of this user's own in /tmp.
std::string InstanceLockPath(const std::string& name);

}  // namespace koru::platform
