#include "screens/quick_saves.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "presentation/screen_capture.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

namespace fs = std::filesystem;
using state::gVarBankS;
namespace S = state::SysSlot;

constexpr int kRotationSlots = 10;

// Whether anything lies at the slot's file name (a link is not followed).
bool SlotFileExists(int slot) {
  std::error_code ec;
  return fs::symlink_status(SaveFilePath(slot), ec).type() != fs::file_type::not_found;
}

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

// The rotating set of a page: its first slot and ten slots from there, kept
// inside the page and the slot files. False when the page holds none.
bool PageSet(int page, int& first, int& last) {
  if (page < 1) return false;
  if (gSlotsPerPage <= 0) EnsureSlotPaging();
  if (gSlotsPerPage <= 0) return false;
  const int64_t start = static_cast<int64_t>(page - 1) * gSlotsPerPage + 1;
  if (start > kMaxSaveSlot) return false;
  first = static_cast<int>(start);
  last = static_cast<int>(std::min<int64_t>({start + kRotationSlots - 1, start + gSlotsPerPage - 1, kMaxSaveSlot}));
  return true;
}

// Saves the game into the first slot of the page's set, the saves before the
// first free slot moving up one and the oldest of a full set going: 0, or 1
// when refused. The new save is written whole before any slot changes, so a
// save that fails (or is refused) leaves every file as it was, and a crash at
// any moment leaves the page as it was or as the save makes it (finished by
// the next start).
int RotateIntoPage(int page) {
  int first = 0, last = 0;
  if (!SlotSavesAllowed() || !PageSet(page, first, last)) return 1;
  presentation::CaptureScreenToSoftImage();
  PreparedSave save;
  if (!PrepareSlotSave(save)) return 1;
  const std::string fresh = platform::WriteTemporaryBeside(
      SaveFilePath(first), std::string_view(reinterpret_cast<const char*>(save.bytes.data()), save.bytes.size()));
  if (fresh.empty()) return 1;
  int end = first;
  while (end < last && SlotFileExists(end)) ++end;
  if (!RotateSlotFiles(first, end, fresh)) return 1;
  for (int slot = end; slot > first; --slot) MoveSlotRecord(slot - 1, slot);
  NoteSlotSaved(first, save.header);
  // The global data follows the save, as with every save; the page is already whole.
  WriteGlobalSaveData(GlobalWrite::Merge);
  return 0;
}

}  // namespace

void WriteAutoSave() {
  if (gVarBankS[S::PlayState] == 0 || gVarBankS[S::MenuLock] != 0 || state::gConfig.autoSavePage == 0) return;
  if (state::gLoadJustFinished != 0 || state::gLoadInProgress != 0) return;
  RotateIntoPage(state::gConfig.autoSavePage);
}

int WriteQuickSave() {
  if (gVarBankS[S::MenuLock] != 0 || gQuickSaveForbidden != 0 || state::gConfig.quickSavePage == 0) return 1;
  return RotateIntoPage(state::gConfig.quickSavePage);
}

void LoadLatestQuickSave() {
  int first = 0, last = 0;
  if (!PageSet(state::gConfig.quickSavePage, first, last)) return;
  LoadGame(first);
}

void ProbeAnySaveExists() {
  for (int slot = 1; slot <= kMaxSaveSlot; ++slot) {
    if (SlotFileExists(slot)) {
      gVarBankS[S::NoSaveExists] = 0;
      return;
    }
  }
  gVarBankS[S::NoSaveExists] = 1;
}

}  // namespace koru::screens
