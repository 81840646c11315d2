// Whole-file replacement that a crash cannot tear: the new contents go to a
// temporary file beside the target, reach the disk, and then take its name.
#pragma once

#include <cstdint>
#include <functional>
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

// The two halves of that replacement, for a caller with more to do between
// them: the contents written (and synced) to a new temporary file beside
// `path`, whose name is answered ("" when it failed, nothing left behind);
// then the temporary takes the name it was made for (false when it could not;
// the temporary is then gone too). `naming`, when given, is told each name
// before a file is made under it: a process that watches this one then knows
// what to remove should this one die before it could tell where it wrote.
using TemporaryNaming = std::function<void(const std::string& name)>;
std::string WriteTemporaryBeside(const std::string& path, std::span<const std::string_view> pieces,
                                 unsigned mode = 0600, Durability durability = Durability::Synced,
                                 const TemporaryNaming& naming = {});
std::string WriteTemporaryBeside(const std::string& path, std::string_view data, unsigned mode = 0600,
                                 Durability durability = Durability::Synced, const TemporaryNaming& naming = {});
bool CommitTemporary(const std::string& temporary, const std::string& path, Durability durability = Durability::Synced);
// The first half for a writer that puts the contents out as they come: a new
// temporary beside `path`, left open (the descriptor, or -1 when none could be
// made; its name in `temporary`). CloseTemporary syncs it when asked and closes
// it; a temporary that fails there, or that DropTemporary is given, is removed.
int OpenTemporaryBeside(const std::string& path, unsigned mode, std::string* temporary);
bool CloseTemporary(int fd, const std::string& temporary, Durability durability = Durability::Synced);
void DropTemporary(const std::string& temporary);
// Has the system start writing out `size` bytes of an open temporary from
// `offset`, without waiting for them: the sync that ends the temporary then
// has less left to wait for.
void StartWritingOut(int fd, uint64_t offset, std::size_t size);

// A second name, made beside `path` as a temporary of it, for the file at
// `existing` (a name no file had before); "" with errno set when the file
// system cannot make one (EPERM where it has no links).
std::string LinkTemporaryBeside(const std::string& path, const std::string& existing);

// A temporary's name is the name of the file it was made for (at most 200
// bytes of it) followed by "." and 16 hexadecimal digits and ".tmp". Whether
// `entry` is one; `target` gets the name it was made for.
bool IsTemporaryName(std::string_view entry, std::string_view* target = nullptr);
// What IsTemporaryName answers as the target of a temporary made for a file
// named `fileName` (its name cut as the temporary's is).
std::string_view TemporaryTarget(std::string_view fileName);
// Removes from `folder` the temporaries that writes cut short by a crash left
// there, of the files `ownTarget` accepts (the engine's own names: a folder it
// shares with the player or other programs keeps theirs): regular files only,
// each looked at and removed without following a link. Answers how many went.
int RemoveLeftoverTemporaries(const std::string& folder,
                              const std::function<bool(std::string_view target)>& ownTarget);

// Test seam: while set, a write stops after the temporary file is complete and
// before the rename, as a crash at that point would, and reports failure.
inline bool gAtomicWriteFailBeforeRename = false;

KORU_FRESH_STATE(AtomicFile, gAtomicWriteFailBeforeRename);

}  // namespace koru::platform
