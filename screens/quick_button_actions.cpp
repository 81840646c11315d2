/*
 * Turns quick-button clicks and action numbers into skip, auto, window, save, load, menu and sound
 * operations. HandleQuickButtonClick checks that the buttons take clicks, tracks the hovered
 * button, shows it pressed and hands its number to ExecuteQuickButton, which refuses while
 * anything else is on screen. Calls into other screens and the sound layer go through the function
 * table QuickOps holds, built from DefaultQuickButtonOps on first use, so it can be swapped. After
 * every action the hover is cleared and tracked again.
 */
#include "screens/quick_button_actions.h"

#include <algorithm>

#include "platform/fresh_state.h"
#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "presentation/effects.h"
#include "presentation/hooks.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "screens/backlog.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/quick_saves.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {

namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;


// PlayState 2 is a scene replay, 1 a game in play.
bool InReplay() { return gVarBankS[SysSlot::PlayState] == 2; }
bool Playing() { return gVarBankS[SysSlot::PlayState] == 1; }

// Keeps the engine's flag and the script-visible slot the same.
void SetSkip(int on) {
  state::gSkipActive = on;
  gVarBankS[SysSlot::SkipActive] = on;
}

// Auto is always cancelled first. Mode 0 skips only on read text, and unread text forces skip off.
// Mode 1 on unread text flips a pending request and keeps skip off. Other modes simply toggle.
void ToggleSkip(const QuickButtonOps& ops) {
  state::gAutoLevel = 0;
  state::gAutoWaitFrames = 0;
  const bool lineRead = gVarBankS[SysSlot::LineAlreadyRead] != 0;
  const int skip = state::gSkipActive != 0 ? 0 : 1;  // the state a toggle gives
  switch (gVarBankG[SettingSlot::SkipMode]) {
    case 0:
      SetSkip(lineRead ? skip : 0);
      state::gSkipRequested = 0;
      break;
    case 1:
      // On unread text the request is kept for when read text comes again.
      if (lineRead) {
        SetSkip(skip);
        state::gSkipRequested = skip;
      } else {
        state::gSkipRequested = state::gSkipRequested != 0 ? 0 : 1;
        SetSkip(0);
      }
      break;
    default:
      SetSkip(skip);
      state::gSkipRequested = 0;
      break;
  }
  // The voice stops whenever skipping is on after the toggle.
  if (state::gSkipActive != 0) ops.stopVoice();
}

void ToggleAuto() {
  SetSkip(0);
  if (state::gAutoLevel != 0) {
    state::gAutoWaitFrames = 0;
    state::gAutoLevel = 0;
    if (state::gTextState == 1) state::gTextState = 2;
    return;
  }
  const state::SystemDefinitions& d = state::gSystemDefs;
  int speed = gVarBankG[SettingSlot::AutoSpeed];
  if (d.autoSpeedCount > 0) {
    // With speed buttons the setting is a button number.
    const int buttons = std::min(d.autoSpeedCount, state::kMaxSpeedButtons);
    speed = d.autoSpeedValues[std::clamp(speed, 0, buttons - 1)];
  }
  // Faster settings give lower levels: speed 255 gives 1, 128 gives 127/16 + 1 = 8, and 0 gives
  // 16.
  state::gAutoLevel = (255 - speed) / 16 + 1;
  if (state::gScriptWait != state::kWaitNone) presentation::SetAutoModeWait(10);
}

void ShowPanicPicture(const QuickButtonOps& ops) {
  presentation::FinishMessageDisplay();
  state::gSubScreen = state::kSubPicture;
  ops.applySoundVolumes();
  platform::KitDeleteGraph(presentation::gSubScreenPictureGraph);
  presentation::gSubScreenPictureGraph = ops.loadGraph("PANIC.BMP", 0);
  // A load that fails leaves no sub-screen open, so the game is not stuck on an empty picture.
  if (presentation::gSubScreenPictureGraph == -1) state::gSubScreen = state::kSubNone;
}

bool FullScreenPresentationRuns() {
  using namespace presentation;
  // A running frame animation or an unfinished mode-2 movie blocks every action.
  return gFrameAnim.fps != 0 || (gMovieMode == 2 && gMovieGraph != -1 && gMovieEnded == 0);
}

}  // namespace

QuickButtonOps DefaultQuickButtonOps() {
  return QuickButtonOps{
      sound::PlaySystemSound,
      sound::PlayVoice,
      sound::StopVoice,
      sound::ApplySoundVolumes,
      OpenListBacklog,
      WriteQuickSave,
      LoadLatestQuickSave,
      OpenSaveLoadScreen,
      OpenConfigScreen,
      OpenConfirmPanel,
      UpdateWindowMenuState,
      presentation::RunQuickButtonHook,
      platform::KitLoadGraph,
  };
}

// Returned by reference, so replacing an entry changes what every later action calls.
QuickButtonOps& QuickOps() {
  static QuickButtonOps ops = DefaultQuickButtonOps();
  return ops;
}
KORU_FRESH_STATE(QuickButtonOps, QuickOps());

int HandleQuickButtonClick(int) {
  // No click is taken while the buttons are not live, an effect blocks, or the message window is
  // hidden.
  if (!presentation::QuickButtonsLive() || state::gBlockingEffect == state::kEffectEffect || gVarBankS[SysSlot::MessageWindowShown] == 0) {
    return 0;
  }
  presentation::TrackQuickButtonHover();
  const int n = presentation::gQuickButtonHover;
  if (n < 1 || n > presentation::kQuickButtons) return 0;
  // The pressed look is set only for buttons that have a third image.
  if (presentation::gQuickButtonSofts[static_cast<std::size_t>(n - 1)][2] >= 0) {
    presentation::gQuickButtonStates[static_cast<std::size_t>(n - 1)] = presentation::kQuickOn;
  }
  ExecuteQuickButton(n);
  return 1;
}

void HandleQuickButtonRelease() {}

void ExecuteQuickButton(int action) {
  if (action < 1 || action > presentation::kQuickButtons) return;
  // Action numbers outside 1 to 16 do nothing. Actions are refused while a sub-screen or confirm
  // panel is open, the game is stopped or in a mode above battle, an effect wait runs, or a
  // full-screen presentation plays.
  if (state::gSubScreen != state::kSubNone || state::gGameMode == state::kModeStopped ||
      state::gGameMode > state::kModeBattle || presentation::gEffectWaitMode != 0 || FullScreenPresentationRuns() ||
      state::gConfirmKind != 0) {
    return;
  }
  const QuickButtonOps& ops = QuickOps();
  // The sound plays before the switch, so it also plays for actions that the menu lock then
  // refuses.
  ops.playSystemSound(sound::SystemSound::QuickButton);
  // Higher MenuLock values allow less: quick save and the save screen need 0, loads need at most
  // 1, and the configuration screen at most 2.
  const int lock = gVarBankS[SysSlot::MenuLock];
  switch (action) {
    case 1:
      ToggleSkip(ops);
      break;
    case 2:
      if (gVarBankS[SysSlot::MessageWindowShown] != 0) {
        ops.updateWindowMenuState(3);
        presentation::StartWindowCloseFade(1000);
        state::gSubScreen = state::kSubWindowHidden;
      }
      break;
    case 3:
      presentation::FinishMessageDisplay();
      ops.openListBacklog();
      break;
    case 4:
      ToggleAuto();
      break;
    case 5:
      if (lock == 0 && Playing()) {
        presentation::FinishMessageDisplay();
        // The notice appears only when the quick save returns 0.
        if (ops.writeQuickSave() == 0) ops.openConfirmPanel(state::gConfirmQuickSaveText, kConfirmNotice);
      }
      break;
    case 6:
      if (lock <= 1) {
        presentation::FinishMessageDisplay();
        ops.loadLatestQuickSave();
      }
      break;
    case 7:
      if (lock == 0) ops.openSaveLoadScreen(1, 0);
      break;
    case 8:
      // The message display is finished even when the lock then refuses the load screen.
      presentation::FinishMessageDisplay();
      if (lock <= 1) ops.openSaveLoadScreen(0, 0);
      break;
    case 9:
      if (lock <= 2) ops.openConfigScreen(1);
      break;
    case 10:
      ops.playVoice(sound::gLastVoiceName);
      break;
    case 11:
    case 14:
    case 15:
      if (InReplay()) {
        ops.openConfirmPanel(state::gConfirmEndReplayText, kConfirmEndReplay);
      } else {
        ops.openConfirmPanel(state::gConfirmExitText, kConfirmExit);
      }
      break;
    case 12:
    case 13:
      presentation::FinishMessageDisplay();
      ops.runQuickButtonHook();
      break;
    case 16:
      ShowPanicPicture(ops);
      break;
    default:
      break;
  }
  // Clearing first makes the tracking pass set the button's look afresh from where the pointer now
  // is.
  presentation::gQuickButtonHover = 0;
  presentation::TrackQuickButtonHover();
}

}  // namespace koru::screens
