// Single-instance guard: a lock file standing in for a named mutex; the
// shared hold of a file that several instances may use at once; and the hold
// that lets one process at a time change such a file.
#pragma once

#include <functional>
#include <string>

namespace koru::platform {

// Takes the lock file at `path` (made when missing, readable by all) for the
// rest of the run; answers false, with one line on standard error saying why
// (and, when another process holds it, which lock file and what to do), when
// another process holds it or the lock file cannot be used safely (a link,
// anything but a regular file). A regular file is taken as it is, whoever
// made it: another user's, which this one cannot write, is held open for
// reading. Where this user cannot make a file in the lock's folder (a
// read-only game, a folder that cannot be made), no start can write there
// either: the answer is true, and nothing is held. So it is, with a line that
// says so, for a lock file this user cannot open at all (another user's, made
// unreadable): no start is refused for a lock nobody can tell is held.
// The process holds one such lock: taking another gives back the one it held.
bool AcquireInstanceLock(const std::string& path);
// Gives back the lock and the shared hold below.
void ReleaseInstanceLock();

// Holds the lock file at `path` (made when missing) shared with every other
// process that holds it, for the rest of the run. When no other process
// holds it, `alone` runs first, while none can take it: what a crash left
// beside a shared file may then be tidied without touching another
// process's work. Answers whether `alone` ran. A lock file that cannot be
// used safely, as above, holds nothing and runs nothing.
bool HoldSharedLock(const std::string& path, const std::function<void()>& alone);

// Runs `work` while this process holds the lock file at `path` (made when
// missing) alone, waiting for any other process that holds it: work that
// several processes do in turn on one file (a read and the replacement made
// from it) is never done by two at once. False, with `work` not run, for a
// lock file that cannot be used safely, as above. Where there is no lock to
// take (none can be made there, one cannot be opened, which is said, or the
// file system keeps no locks) `work` runs without one.
bool RunHoldingLock(const std::string& path, const std::function<void()>& work);

}  // namespace koru::platform
