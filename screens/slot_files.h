// The slot files as the save and load screen handles them besides saving and
// loading (screens/save_game.h): whether one is there, its header and
// thumbnail, and deleting, copying and moving it; the rotation of the quick
// and automatic saves; and putting right at start-up what a crash left in the
// save folder. Every read opens a regular file only, never through a link and
// without waiting on a FIFO planted under a slot's name; a copy, move or
// rotation that fails leaves every slot as it was, and one cut short by a
// crash leaves each slot holding a whole file, its old one or its new one,
// and a rotation's page the old page or the new one once the game starts again.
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
// complete temporary of slot `first`'s file, WriteTemporaryBeside) takes slot
// `first`; the file slot `last` held, if any, goes. The page changes as a
// whole: each slot's new file is made beside it first (a second name of the
// file it takes over, or a copy where the file system has no links), then a
// journal in the save folder lists them, and only then do they take their
// slots; a crash before the journal leaves the old page, one after it the new
// page, finished by the next start. False when a step before the journal
// failed: every slot holds what it held, and `fresh` is gone. Once the journal
// is written the save is made, even if its files take their slots only later.
bool RotateSlotFiles(int first, int last, const std::string& fresh);

// A rotation whose journal is still there (cut short by a crash, or by a
// rename that failed) is finished: its files take their slots and the journal
// goes. False while one is left that could not be finished: every change of
// a slot file finishes it first, and is refused while it cannot, so that
// finishing it later overwrites nothing newer.
bool FinishRotation();

// At start-up, before any slot is read: a rotation cut short is finished, a
// swap file that a crash stranded goes back to the slot it came from (or on to
// the slot it was going to) when it reads as a save of this game (other bytes
// stay where they are), and the temporaries of the save folder's own files
// (the slot files, the global data, the journal) that never completed are
// removed.
void RecoverSaveFolder();

// Test seam: while set, removing a slot file fails as it would in a folder the
// player may not write (which the tests, run as root, cannot make).
inline bool gSlotDeleteFails = false;

KORU_FRESH_STATE(SlotFiles, gSlotDeleteFails);

}  // namespace koru::screens
