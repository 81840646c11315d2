#include "core/commands_system.h"

#include <algorithm>
#include <string>

#include "core/display_mode.h"
#include "core/new_game.h"
#include "platform/kit_graph.h"
#include "platform/kit_movie.h"
#include "platform/sjis.h"
#include "platform/web_address.h"
#include "presentation/background.h"
#include "presentation/hooks.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/picture_cache.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/graphics_restore.h"
#include "screens/quick_saves.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/scene_reset.h"
#include "screens/system_menu.h"
#include "script/compiler.h"
#include "script/slots.h"
#include "script/sync_events.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/seen_pictures.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core::commands {

namespace {

namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
using state::gVarBankS;

// The flag and value banks FLAGSET and FLAGSET2 name by number.
enum FlagBank { kBankE = 0, kBankF = 1, kBankV = 2, kBankS = 3 };

constexpr int kBankSizes[4] = {1000, 10000, 10000, 1000};
constexpr int kNameEntrySlots = 4;
constexpr int kDefaultAnimFrameRate = 30;

// first..last kept to 0..size-1: from > to when nothing of it lies in there.
struct BankRange {
  int from = 0, to = -1;
};
BankRange ClampRange(int64_t first, int64_t last, int64_t size) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, size - 1);
  if (first > last) return {};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// One element of a bank by FLAGSET's rules: bits set for a non-zero value and
// cleared for 0; V and S take the value.
void SetBankElement(int bank, int n, int32_t value) {
  switch (bank) {
    case kBankE:
      value != 0 ? state::SetGlobalFlag(n) : state::ClearGlobalFlag(n);
      return;
    case kBankF:
      value != 0 ? state::SetGameFlag(n) : state::ClearGameFlag(n);
      return;
    case kBankV:
      state::gVarBankV[n] = static_cast<int16_t>(value);
      return;
    case kBankS:
      gVarBankS[n] = value;
      return;
    default:
      return;
  }
}

void SkipOff() {
  state::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;
}

// The title and extras screens start without loop sounds, effect or overlay.
void QuietScene() {
  sound::StopLoopSound(255);
  sound::FadeOutSoundEffect();
  presentation::SetOverlayPicture("OFF", 0);
}

}  // namespace

int GameInit(StepRecord&) {
  ResetGameVariables();
  screens::ProbeAnySaveExists();
  return 0;
}

int SceneTitle(StepRecord& r) {
  state::gNameSlots[9] = ReadOperandOptionalString(r);
  presentation::FlushPictureCaches();
  return 0;
}

int SaveControl(StepRecord& r) {
  screens::gWindowMenuEnabled = 1;
  gVarBankS[SysSlot::MenuLock] = ReadOperandU8(r);
  screens::UpdateWindowMenuState(0);
  return 0;
}

int GameClear(StepRecord&) {
  state::SetGlobalFlag(state::kGlobalFlagGameCleared);
  screens::SaveGame(0);
  screens::ResetScene();
  presentation::FlushPictureCaches();
  screens::RebuildAllGraphs(1);
  return 1;
}

int ExitGame(StepRecord&) {
  screens::SaveGame(0);
  screens::OpenConfirmPanel(state::gConfirmExitText, screens::kConfirmExit);
  return 1;
}

int Load(StepRecord& r) {
  const int slot = ReadOperandU8(r);
  if (slot == 0) {
    screens::OpenSaveLoadScreen(0, 0);
  } else if (screens::LoadGame(slot) == 0) {
    r.keepPosition = true;  // the load placed the main script where the saved game was
  }
  return 1;
}

int SetName(StepRecord& r) {
  const std::string prompt = ReadOperandOptionalString(r);
  const int index = ReadOperandU8(r);
  // Only the four player names can be entered; another number would reach past them.
  if (index >= kNameEntrySlots) return 1;
  screens::gNameEntryIndex = index;
  screens::OpenConfirmPanel(prompt.empty() ? state::gConfirmChangeNameText : prompt, screens::kConfirmNameEntry);
  return 1;
}

int Config(StepRecord&) {
  screens::OpenConfigScreen(0);
  return 1;
}

int Viewer(StepRecord& r) {
  const int page = ReadOperandU8(r);
  // The gallery remembers the main script's position as its way back; behind this
  // record, or closing the gallery (or a replay's return) would open it again.
  if (r.slot == script::ScriptSlotId::MainSlot) {
    script::gSlotPosition[r.slot] = r.end;
    r.keepPosition = true;
  }
  screens::OpenViewPage(page);
  return 1;
}

int Anim(StepRecord& r) {
  using namespace presentation;
  std::string name = ReadOperandOptionalString(r);
  sound::StopVoice();
  sound::StopSoundEffect();
  const int32_t rate = gVarBankS[SysSlot::AnimFrameRate];
  gFrameAnim.fps = rate == 0 ? kDefaultAnimFrameRate : rate;
  gMovieMode = state::gVarBankG[SettingSlot::MovieType];
  // A movie that stopped in the frame before is let go by the compositor only
  // after this step: a new movie would leave it behind, and a new picture
  // sequence would be stopped by its late release.
  platform::KitReleaseGraph(gMovieGraph);
  gMovieEnded = 0;
  switch (gMovieMode) {
    case 0:
      if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
      if (StartAnimFrames(name)) screens::UpdateWindowMenuState(3);
      break;
    case 2:
      if (name.find('.') == std::string::npos) name += ".ogv";
      gMovieGraph = OpenMovieFile(name);
      if (gMovieGraph != -1) {
        state::gBlockingEffect = state::kEffectEffect;
        platform::KitPlayGraphMovie(gMovieGraph, 1, 0);
      }
      gFrameAnim.fps = 0;
      break;
    default:  // 1 shows nothing, and so does a type no setting screen offers
      gFrameAnim.fps = 0;
      break;
  }
  state::gYieldRequest = 1;
  return 1;
}

int Maintenance(StepRecord& r) {
  script::RunMaintenanceTool(ReadOperandU8(r));
  return 1;
}

int Web(StepRecord& r) {
  const std::string address = ReadOperandOptionalString(r);
  if (state::gScreenMode != 0) SetScreenMode(0);
  if (!address.empty()) platform::KitOpenWebAddress(address);
  return 1;
}

int Special(StepRecord& r) {
  presentation::RunSpecialCommand(ReadOperandU8(r));
  return 1;
}

int GameYield(StepRecord&) { return 1; }

int Dictionary(StepRecord& r) {
  presentation::RunDictCommand(ReadOperandU16(r));
  return 0;
}

int SaveThumbnail(StepRecord& r) {
  screens::gSaveThumbnailName = ReadOperandOptionalString(r);
  return 0;
}

// READFLAG, FLAGSET and FLAGSET2 on global data share one rule: the loop over what of
// the range lies in the bank (perhaps nothing), then the global write.
int ReadFlags(StepRecord& r) {
  const bool set = ReadOperandU8(r) != 0;
  const int32_t first = ReadOperandI32(r);
  const int32_t last = ReadOperandI32(r);
  const BankRange range = ClampRange(first, last, state::kReadLineFlagBits);
  for (int n = range.from; n <= range.to; ++n) set ? state::SetReadLineFlag(n) : state::ClearReadLineFlag(n);
  screens::OverwriteGlobalSaveData();
  return 0;
}

int SeenFlags(StepRecord& r) {
  const bool set = ReadOperandU8(r) != 0;
  const int first = state::gCgNameList.IndexOf(ReadOperandString(r));
  const int last = state::gCgNameList.IndexOf(ReadOperandString(r));
  if (first < 0 || last < first) return 0;
  for (int n = first; n <= last; ++n) set ? state::SetCgSeenFlag(n) : state::ClearCgSeenFlag(n);
  screens::OverwriteGlobalSaveData();
  return 0;
}

int FlagSet(StepRecord& r) {
  const int bank = ReadOperandU8(r);
  const int first = ReadOperandU16(r);
  const int last = ReadOperandU16(r);
  const int32_t value = ReadOperandU16(r);
  if (bank > kBankS) return 0;
  // V and S are only ever set by this command, never cleared.
  if ((bank == kBankV || bank == kBankS) && value == 0) return 0;
  const BankRange range = ClampRange(first, last, kBankSizes[bank]);
  for (int n = range.from; n <= range.to; ++n) SetBankElement(bank, n, value);
  if (bank == kBankE) screens::OverwriteGlobalSaveData();
  return 0;
}

int FlagSet2(StepRecord& r) {
  const int bank = ReadOperandU8(r);
  const int count = ReadOperandU8(r);
  const int first = ReadOperandU16(r);
  for (int i = 0; i < count; ++i) {
    const int32_t value = ReadOperandI16(r);
    if (bank <= kBankS && first + i < kBankSizes[bank]) SetBankElement(bank, first + i, value);
  }
  if (bank == kBankE) screens::OverwriteGlobalSaveData();
  return 0;
}

int FullOpen(StepRecord&) {
  screens::UnlockAllGallery();
  screens::OverwriteGlobalSaveData();
  return 0;
}

int TitleMode(StepRecord& r) {
  state::gTitleMode = ReadOperandU8(r);
  switch (state::gTitleMode) {
    case 0:  // a game starts
      ResetGameVariables();
      gVarBankS[SysSlot::PlayState] = 1;
      gVarBankS[SysSlot::MenuLock] = 0;
      SkipOff();
      gVarBankS[SysSlot::MessageWindowShown] = 0;
      screens::UpdateWindowMenuState(0);
      break;
    case 1:  // the title screen
      ResetGameVariables();
      screens::ProbeAnySaveExists();
      presentation::SetTextWindowMode(0);
      gVarBankS[SysSlot::PlayState] = 0;
      SkipOff();
      gVarBankS[SysSlot::MessageWindowShown] = 0;
      gVarBankS[SysSlot::MenuLock] = 1;
      QuietScene();
      screens::UpdateWindowMenuState(0);
      break;
    case 2:  // back to the title with the variables kept
      gVarBankS[SysSlot::PlayState] = 0;
      SkipOff();
      gVarBankS[SysSlot::MessageWindowShown] = 0;
      gVarBankS[SysSlot::MenuLock] = 1;
      break;
    case 3:  // the extras
      ResetGameVariables();
      gVarBankS[SysSlot::PlayState] = 0;
      SkipOff();
      gVarBankS[SysSlot::MessageWindowShown] = 0;
      gVarBankS[SysSlot::MenuLock] = 3;
      sound::PlayBgm(0);
      QuietScene();
      screens::UpdateWindowMenuState(0);
      break;
    default:
      break;
  }
  return 0;
}

int Sync(StepRecord& r) {
  script::SyncEvent e;
  e.time = ReadOperandU16(r);
  e.kind = ReadOperandU8(r);
  switch (e.kind) {
    case script::kSyncSprite:
      e.text = ReadOperandString(r);
      e.param = ReadOperandU16(r);
      e.second = ReadOperandU16(r);
      break;
    case script::kSyncBackground:
      e.text = ReadOperandString(r);
      e.param = ReadOperandU16(r);
      break;
    case script::kSyncSound:
      e.text = ReadOperandString(r);
      break;
    case script::kSyncEffect:
      // The compiler writes the effect slot behind the name.
      e.text = ReadOperandString(r);
      e.param = ReadOperandU16(r);
      break;
    case script::kSyncFace:
      e.text = ReadOperandOptionalString(r);
      break;
    default:
      break;
  }
  script::AddSyncEvent(e);  // a full list drops it
  return 0;
}

}  // namespace koru::core::commands
