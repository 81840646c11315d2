// The slot files as the save and load screen handles them besides saving and
// loading (screens/save_game.h): whether one is there, its header and
// thumbnail, and deleting, copying and moving it; the rotation of the quick
// and automatic saves; and putting right at start-up what a crash left in the
// save folder. Every read opens a regular file only, never through a link and
// without waiting on a FIFO planted under a slot's name; a copy, move or
// rotation that fails leaves every slot as it was, and one cut short by a
// crash leaves each slot holding a whole file, its old one or its new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/fresh_state.h"

namespace koru::screens {

// The header is read from the first 256 bytes of a slot file.
inline constexpr std::size_t kSlotHeaderBytes = 256;

// Whether slot n's name holds a regular file (a link, folder or FIFO there is no save).
bool SlotFilePresent(int slot);
// The text from byte 2 up to the first NUL byte among the bytes read (at most
// 256). False, leaving `header` alone, when the file cannot be read.
bool ReadSlotHeader(int slot, std::string& header);
// `out.size()` bytes from `offset`; false when the file holds fewer or cannot be read.
bool ReadSlotBytes(int slot, std::size_t offset, std::span<uint8_t> out);
// Removes slot n's file; true when nothing is left under its name.
bool DeleteSlotFile(int slot);
// Slot `to` becomes a copy of slot `from` (a regular file of at most `limit`
// bytes), written beside it and renamed over it only when complete.
bool CopySlotFile(int from, int to, std::size_t limit);
// Slot `from` takes the name of slot `to`; when `to` holds a file the two change
// places, in one step where the file system can exchange two names, else
// through a swap file in the save folder named after both slots, which
// RecoverSaveFolder puts back after a crash. A step that fails is undone, so
// both files keep their names.
bool MoveSlotFile(int from, int to);

// The saves of slots `first` to `last` - 1 move up one slot and `fresh` (a
// complete file in the save folder) takes slot `first`; the file slot `last`
// held, if any, goes last of all. Each slot is only ever replaced by a whole
// file (a second name of the file it takes over, or a copy of it where the
// file system has no links), so the slots never show a gap. False when a step
// failed: the steps before it are undone, every slot holds what it held, and
// `fresh` is gone.
bool RotateSlotFiles(int first, int last, const std::string& fresh);

// At start-up, before any slot is read: a swap file that a crash stranded goes
// back to the slot it came from (or on to the slot it was going to), and the
// temporaries of writes that never completed are removed.
void RecoverSaveFolder();

// Test seam: while set, removing a slot file fails as it would in a folder the
// player may not write (which the tests, run as root, cannot make).
inline bool gSlotDeleteFails = false;

KORU_FRESH_STATE(SlotFiles, gSlotDeleteFails);

}  // namespace koru::screens
