// Whole-file replacement that a crash cannot tear: the new contents go to a
// temporary file beside the target, reach the disk, and then take its name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::platform {

// When a replacement reaches the disk: before the call returns (the file and
// its folder synced), or whenever the system writes it back, for a tool that
// writes many files it can make again and syncs only its final product. An
// unsynced replacement removes the old file just before the new one takes its
// name (a rename over a file would make the system write the new one out at
// once): a reader never sees part of a file, but a crash may leave none.
enum class Durability { Synced, Unsynced };

// Replaces (or creates) `path` with `data`, made with `mode` (less the umask).
// At every moment the file holds either the old or the new contents. False
// when any step failed; the old file is then unchanged.
bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned mode = 0600,
                         Durability durability = Durability::Synced);
// The same with the contents given in pieces, written one after the other.
bool WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces, unsigned mode = 0600,
                         Durability durability = Durability::Synced);

// Test seam: while set, a write stops after the temporary file is complete and
// before the rename, as a crash at that point would, and reports failure.
inline bool gAtomicWriteFailBeforeRename = false;

KORU_FRESH_STATE(AtomicFile, gAtomicWriteFailBeforeRename);

}  // namespace koru::platform
