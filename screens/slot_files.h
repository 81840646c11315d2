// The slot files as the save and load screen handles them besides saving and
// loading (screens/save_game.h): whether one is there, its header and
// thumbnail, and deleting, copying and moving it. Every read opens a regular
// file only, never through a link and without waiting on a FIFO planted under
// a slot's name; a copy or move that fails leaves both slots as they were.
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
// places through a temporary file in the save folder. A step that fails is
// undone, so both files keep their names.
bool MoveSlotFile(int from, int to);

// Test seams: while 1 to 3, that rename step of a swap fails (1 the target to
// the temporary, 2 the source to the target, 3 the temporary to the source);
// while set, removing a slot file fails as it would in a folder the player may
// not write (which the tests, run as root, cannot make).
inline int gSlotSwapFailStep = 0;
inline bool gSlotDeleteFails = false;

KORU_FRESH_STATE(SlotFiles, gSlotSwapFailStep, gSlotDeleteFails);

}  // namespace koru::screens
