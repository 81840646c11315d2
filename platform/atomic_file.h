// Whole-file replacement that a crash cannot tear: the new contents go to a
// temporary file beside the target, reach the disk, and then take its name.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace koru::platform {

// Replaces (or creates) `path` with `data`, made with `mode` (less the umask).
// At every moment the file holds either the old or the new contents. False
// when any step failed; the old file is then unchanged.
bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned mode = 0600);
// The same with the contents given in pieces, written one after the other.
bool WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces, unsigned mode = 0600);

// Test seam: while set, a write stops after the temporary file is complete and
// before the rename, as a crash at that point would, and reports failure.
inline bool gAtomicWriteFailBeforeRename = false;

}  // namespace koru::platform
