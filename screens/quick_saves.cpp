#include "screens/quick_saves.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "presentation/screen_capture.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankS;
namespace S = state::SysSlot;

void ForgetSlot(int slot) {
  gSlotExists[slot - 1] = 0;
  gSlotHeaders[slot - 1].clear();
}

// The save screen's record of a slot follows its file.
void MoveSlotRecord(int from, int to) {
  gSlotExists[to - 1] = gSlotExists[from - 1];
  gSlotHeaders[to - 1] = gSlotHeaders[from - 1];
  ForgetSlot(from);
}

// The slots a save rotates through: those of the set that hold a save or
// nothing, up to the first that holds nothing, or every one of them, the last
// then holding the oldest save, which goes. What holds something that is no
// save (a folder, a link, a FIFO) is passed over and stays as it is.
std::vector<int> RotationSlots(int first, int last) {
  std::vector<int> slots;
  for (int slot = first; slot <= last; ++slot) {
    const SlotEntry entry = SlotEntryOf(slot);
    if (entry == SlotEntry::Other) continue;
    slots.push_back(slot);
    if (entry == SlotEntry::Empty) break;
  }
  return slots;
}

// Saves the game into the first slot of the page's set, the saves before the
// first free slot moving up one and the oldest of a full set going: 0, or 1
// when refused or failed. The new save is written whole before any slot
// changes, so a save that fails before its page is decided leaves every file
// as it was; once decided, the page reads as the new one, even while a rename
// that failed keeps a file from its slot until the next slot change or start.
// A crash at any moment leaves the page as it was or as the save makes it
// (finished by the next start).
// A save that did not reach its page is a failed save, and the player is told
// (TellSaveFailed: an automatic save's failure once until a save succeeds).
int RotateIntoPage(int page, SaveAsker asker) {
  const auto failed = [asker] { return TellSaveFailed(asker); };
  int first = 0, last = 0;
  if (!SlotSavesAllowed() || !RotationSet(page, first, last)) return 1;
  presentation::CaptureScreenToSoftImage();
  PreparedSave save;
  if (!PrepareSlotSave(save)) return failed();
  // The page is counted as a rotation cut short leaves it once finished:
  // counted before, this one would rotate over what finishing that one places.
  if (!FinishRotation()) return failed();
  const std::vector<int> slots = RotationSlots(first, last);
  if (slots.empty()) return failed();
  const std::string fresh = platform::WriteTemporaryBeside(
      SaveFilePath(slots.front()),
      std::string_view(reinterpret_cast<const char*>(save.bytes.data()), save.bytes.size()));
  if (fresh.empty()) return failed();
  // Let go once written: the finish reads the file back, so the save is held once at a time.
  std::vector<uint8_t>().swap(save.bytes);
  const Rotation rotation = RotateSlotFiles(slots, fresh);
  if (rotation == Rotation::NotMade) return failed();
  // The screen's record follows the page as it is decided, which is how it reads.
  for (std::size_t i = slots.size() - 1; i > 0; --i) MoveSlotRecord(slots[i - 1], slots[i]);
  NoteSlotSaved(slots.front(), save.header);
  // The global data follows the save, as with every save.
  WriteGlobalSaveData(GlobalWrite::Merge);
  if (rotation != Rotation::Placed) return failed();
  NoteSaveSucceeded();
  return 0;
}

}  // namespace

void WriteAutoSave() {
  if (gVarBankS[S::PlayState] == 0 || gVarBankS[S::MenuLock] != 0 || state::gConfig.autoSavePage == 0) return;
  if (state::gLoadJustFinished != 0 || state::gLoadInProgress != 0) return;
  RotateIntoPage(state::gConfig.autoSavePage, SaveAsker::Automatic);
}

int WriteQuickSave() {
  if (gVarBankS[S::MenuLock] != 0 || gQuickSaveForbidden != 0 || state::gConfig.quickSavePage == 0) return 1;
  return RotateIntoPage(state::gConfig.quickSavePage, SaveAsker::Player);
}

void LoadLatestQuickSave() {
  int first = 0, last = 0;
  if (!RotationSet(state::gConfig.quickSavePage, first, last)) return;
  // A thumbnail size that refuses every load is told by the load, once.
  if (!ThumbnailFitsBudget(state::gConfig.thumbnailWidth, state::gConfig.thumbnailHeight)) {
    LoadGame(first);
    return;
  }
  FinishRotation();
  // The newest there is: the set's first slot that holds a save which loads.
  // The player may have deleted the newest on the save screen, or it may be
  // damaged (the load says so); what is no save is passed over.
  for (int slot = first; slot <= last; ++slot) {
    if (SlotEntryOf(slot) == SlotEntry::File && LoadGame(slot) == 0) return;
  }
  OpenConfirmPanel(state::gConfirmNoQuickSaveText, kConfirmOkOnly);
}

void ProbeAnySaveExists() {
  FinishRotation();
  for (int slot = 1; slot <= kMaxSaveSlot; ++slot) {
    if (SlotEntryOf(slot) != SlotEntry::Empty) {
      gVarBankS[S::NoSaveExists] = 0;
      return;
    }
  }
  gVarBankS[S::NoSaveExists] = 1;
}

}  // namespace koru::screens
