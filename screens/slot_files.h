// The slot files as the save and load screen handles them besides saving and
// loading (screens/save_game.h): whether one is there, its header and
// thumbnail, and deleting, copying and moving it; the rotation of the quick
// and automatic saves; and putting right at start-up what a crash left in the
// save folder. Every read opens a regular file only, never through a link and
// without waiting on a FIFO planted under a slot's name; a copy or move that
// fails leaves every slot as it was, a rotation that fails leaves its page as
// it was or decided as the new page (and read so until its files are in
// place), and one cut short by a crash leaves each slot holding a whole file,
// its old one or its new one, and a rotation's page the old page or the new
// one once the game starts again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fresh_state.h"

namespace koru::screens {

// The header is read from the first 256 bytes of a slot file.
inline constexpr std::size_t kSlotHeaderBytes = 256;

// What a slot's name holds: nothing, a regular file (its save), or something
// that is no save (a folder, a link, a FIFO), which rotations leave where it
// is. Read as the page is decided: while a rotation waits to be finished
// (FinishRotation), a slot it fills holds the file it places there.
enum class SlotEntry { Empty, File, Other };
SlotEntry SlotEntryOf(int slot);
// Whether slot n holds a regular file (a link, folder or FIFO there is no save).
bool SlotFilePresent(int slot);
// The text from byte 2 up to the first NUL byte among the bytes read (at most
// 256). False, leaving `header` alone, when the file cannot be read.
bool ReadSlotHeader(int slot, std::string& header);
// `out.size()` bytes from `offset`; false when the file holds fewer or cannot be read.
bool ReadSlotBytes(int slot, std::size_t offset, std::span<uint8_t> out);
// The whole file, at most `limit` bytes of it (a longer one gives limit + 1
// bytes, so that the caller sees it); false when it cannot be read.
bool ReadSlotFile(int slot, std::size_t limit, std::vector<uint8_t>& out);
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

// How far a rotation got: not made (every slot holds what it held, and the new
// save's temporary is gone); made, but with files still to take their slots
// (its journal waits for FinishRotation, and the slots read as the new page
// meanwhile); made and in place.
enum class Rotation { NotMade, Waiting, Placed };
// `slots` in ascending order: the first takes `fresh` (a complete temporary of
// its file, WriteTemporaryBeside), each other one the file of the slot before
// it, and the file the last one held, if any, goes; every slot but the last
// holds a regular file. The page changes as a whole: each slot's new file is
// made beside it first (a second name of the file it takes over, or a copy
// where the file system has no links), then a journal in the save folder lists
// them, and only then do they take their slots, the last slot first; a crash
// before the journal leaves the old page, one after it the new page, finished
// by the next start.
Rotation RotateSlotFiles(std::span<const int> slots, const std::string& fresh);

// The slots a quick or automatic save on page `page` (1-based) rotates
// through: its first slot and those after it, at most ten, kept inside the
// page and the slot files. False when the page holds none.
inline constexpr int kRotationSlots = 10;
bool RotationSet(int page, int& first, int& last);

// A rotation whose journal is still there (cut short by a crash, or by a
// rename that failed) is finished: its files take their slots and the journal
// goes. A journal is believed only for a rotation the engine makes, as far as
// placing its files got: the slots of the quick or automatic save's set from
// its first on, passing over only what holds no save, up to its first free
// slot or its last save; the new save a save of this game with no other name;
// each file still to take a slot a second name (or a copy) of the file of the
// slot before it while that slot waits for its own; and no slot's file
// overwritten before it is carried on. One that lists anything else (other
// bytes, a link, a file that has a name outside the page, a slot out of turn)
// moves nothing and goes, every slot keeping its file, and one whose files
// cannot be read now waits like one that cannot be finished. False while a
// journal is left that could not be finished: every change of a slot file
// finishes it first, and is refused while it cannot, so that finishing it
// later overwrites nothing newer.
bool FinishRotation();

// At start-up, before any slot is read: a folder where the rotation keeps its
// journal, or a journal that cannot be read, either of which would refuse
// every rotation, is put aside (renamed beside, kept whole); a rotation cut
// short is finished; a swap file that a crash
// stranded goes back to the slot it came from (or on to the slot it was going
// to) when it reads as a save of this game (other bytes stay where they are);
// and the temporaries of the save folder's own files (the slot files, the
// global data, the journal) that never completed are removed.
void RecoverSaveFolder();

// Test seam: while set, removing a slot file fails as it would in a folder the
// player may not write (which the tests, run as root, cannot make).
inline bool gSlotDeleteFails = false;

KORU_FRESH_STATE(SlotFiles, gSlotDeleteFails);

}  // namespace koru::screens
