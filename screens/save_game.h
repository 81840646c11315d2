// Saving the running game into a slot file (the global data refreshed with
// every save) and loading one back: the scene rebuilt in a fixed order and the
// main script continued at the record that was executing when it was saved.
// The file formats are screens/save_files.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "screens/save_files.h"

namespace koru::screens {

// Ten interpreter words kept with a saved game in S810-S819.
inline int32_t gBlockSaveWords[10] = {};
// The picture a script named for the next save's thumbnail (empty: the screen capture).
inline std::string gSaveThumbnailName;
// RETURN and END forget the picture a script named.
void ClearSaveThumbnailName();

// Slot 0 writes the global data only; 1-200 also the slot file. A slot save is
// refused unless SlotSavesAllowed. Slot 0: 0 written, 1 not. A slot: 0 saved
// (its file written; the global data, written again with every save and at
// the end, may have failed, as with a quick save), 1 refused or not written
// (an old slot file then stays as it was).
int SaveGame(int slot);
// False while an effect object holds the script or no game is in play.
bool SlotSavesAllowed();

// The running game as a slot file, not yet written anywhere: its bytes and its
// header. False, with a report, when the record's thumbnail size does not fit
// the budget (ThumbnailFitsBudget, screens/save_files.h).
struct PreparedSave {
  std::vector<uint8_t> bytes;
  std::string header;
};
bool PrepareSlotSave(PreparedSave& save);
// Once a prepared save holds slot n's name: the save screen's record of the
// slot and, for a slot off the quick- and automatic-save pages, the latest save.
void NoteSlotSaved(int slot, const std::string& header);

// Slot 0: the global data, read once at start. 1-200: the slot file is read
// and checked whole (size, text block, call and block depths, sprite count,
// the main script and the position in it) before anything changes; then the
// scene is rebuilt. 0 loaded; 1 when there is no such file or it was refused,
// the running game going on as it was.
int LoadGame(int slot);

// Tells the player, on the panel with its OK, that a save failed (or a copy,
// move or deletion of a slot file on the save screen): each time for what the
// player asked for, an automatic save only at its first failure since a save
// last succeeded, so that a game that cannot save (a read-only install, a full
// disk) does not stop at every choice. Answers 1.
enum class SaveAsker { Player, Automatic };
int TellSaveFailed(SaveAsker asker);
// Whether an automatic save's failure was told since a save last succeeded:
// the run's alone, in no bank and no save.
inline bool gAutomaticSaveFailureTold = false;
// A save reached its slot: the next failure of an automatic save is told again.
void NoteSaveSucceeded();

// Slots per page and the slot total from the record, written back into it: a
// page count of 0 becomes 10, 0 columns or rows 2 and 5, and the layout is cut
// to at most 200 slots on at most 20 pages.
void EnsureSlotPaging();

// The thumbnail of a save, w x h x 4 bytes: "thm1_" + the background's name
// when that picture exists, else the picture the script named, else the
// screen capture, scaled nearest-neighbour; zeros when the chosen picture
// does not load.
std::vector<uint8_t> MakeSaveThumbnail(int width, int height);
// The same into `out` (w x h x 4 bytes, left as it is when it holds fewer).
void MakeSaveThumbnailInto(int width, int height, std::span<uint8_t> out);

// The rebuild steps of a load that hand the saved layers back to their owners
// (effects, the background animation, sprites, objects, the face): the owners'
// operations by default; tests put recorders here.
struct RestoreOps {
  void (*resetAllEffectSlots)();
  void (*startEffect)(const std::string& name, int slot, int runNow);
  void (*startBgFrameAnimation)(const std::string& name);
  void (*restoreCharSlots)();
  void (*showSpriteSet)(int transition);
  void (*restoreObjects)();
  void (*setFacePicture)(const std::string& name, int transition);
};
RestoreOps& Restore();
RestoreOps DefaultRestoreOps();

KORU_FRESH_STATE(SaveGame, gBlockSaveWords, gSaveThumbnailName, gAutomaticSaveFailureTold);

}  // namespace koru::screens
