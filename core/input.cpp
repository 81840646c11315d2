/*
 * Polls the mouse, keyboard, window menu bar and window size once per frame, and sends each change
 * to the screen or game mode that owns it. PollInput runs its steps in a fixed order: menu bar
 * (plain window only), window size, mouse position, buttons, wheel, then keys. The first step or
 * handler that consumes an event ends the poll with true. Handlers are reached through the
 * replaceable Handlers() table, so the change detection here stays apart from what each event
 * does. Button and key states are kept from frame to frame so that only changes are reported, and
 * the key handlers reuse the button and wheel handlers.
 */
#include "core/input.h"

#include <cstring>

#include "core/dispatcher.h"
#include "core/display_mode.h"
#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_movie.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/quick_button_actions.h"
#include "screens/save_load_screen.h"
#include "screens/scene_reset.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core {
namespace {

using platform::kMouseLeft;
using platform::kMouseRight;
using state::gVarBankG;
using state::gVarBankS;
namespace S = state::SysSlot;
namespace G = state::SettingSlot;

// The record's key-disable bytes.
enum KeyDisable { kDisableW = 0, kDisableSaveLoad = 1, kDisableAuto = 2, kDisableReplayVoice = 3,
                  // kDisableSaveLoad covers both the S and L keys, kDisableUpDown the two arrow
                  // keys, and kDisablePages PageUp and PageDown.
                  kDisableUpDown = 4, kDisablePages = 5 };

// Quick-button actions the keys run.
enum QuickAction { kActionHideWindow = 2, kActionListBacklog = 3, kActionAuto = 4, kActionQuickSave = 5,
                   // These values are passed to screens::ExecuteQuickButton, so a key runs the
                   // same code as the matching quick button.
                   kActionQuickLoad = 6, kActionReplayVoice = 10 };

// A picture sequence counts as running while its frame rate is nonzero; the menu bar, the
// standard-size choice and the wheel all give way to it.
bool PictureSequenceRuns() { return presentation::gFrameAnim.fps != 0; }
// Any nonzero play state counts here; the S key asks for exactly 1, so quick save is refused in
// the other nonzero states.
bool InGame() { return gVarBankS[S::PlayState] != 0; }
bool KeyDisabled(int index) { return state::gConfig.keyDisabled[index] != 0; }
// Mouse coordinates are relative to the draw origin, so a negative value lies above or left of the
// game screen, for example on the menu bar.
bool InsideGameScreen() { return state::gMouseX >= 0 && state::gMouseY >= 0 && state::gMouseX < state::gScreenWidth && state::gMouseY < state::gScreenHeight; }
bool WasChosen(const char* item) { return platform::KitWasMenuItemChosen(item) == 1; }

// The hidden message window comes back.
void ShowHiddenWindow() {
  state::gSubScreen = state::kSubNone;
  screens::UpdateWindowMenuState(0);
  presentation::StartWindowOpenFade(500);
}

// A page click: the rest of the text at once, or the page cleared and the wait over.
void PageClick() {
  // While text is still being revealed (gTextState nonzero), a click only completes the page; a
  // later click, with gTextState 0, clears the page and releases the wait.
  if (state::gTextState != 0) {
    presentation::RevealAllMessageCells();
  } else {
    Ops().clearMessagePage();
    state::gScriptWait = state::kWaitNone;
  }
}

void StopSkip() {
  // Both the running and the requested skip are cleared, and the script-visible SkipActive slot is
  // kept equal to gSkipActive.
  state::gSkipActive = 0;
  state::gSkipRequested = 0;
  gVarBankS[S::SkipActive] = 0;
}

// Step 2: the window menu bar. True when a choice consumed the frame.
bool PollMenuBar() {
  screens::FollowPlayStateInWindowMenu();
  // A movie graph other than -1, a nonzero effect wait mode or a running picture sequence holds
  // the game, so menu choices are thrown away rather than left pending.
  if (presentation::gEffectWaitMode != 0 || presentation::gMovieGraph != -1 || PictureSequenceRuns()) {
    // Choices made while an effect holds the game are dropped.
    for (const char* item : {screens::kItemSave, screens::kItemLoad, screens::kItemSettings, screens::kItemEnd,
                             screens::kItemStandardSize, screens::kItemMaximise}) {
      platform::KitWasMenuItemChosen(item);
    }
    return false;
  }
  if (WasChosen(screens::kItemSave)) {
    screens::OpenSaveLoadScreen(1, 1);
    return true;
  }
  if (WasChosen(screens::kItemLoad)) {
    screens::OpenSaveLoadScreen(0, 1);
    // With the stored button state cleared, a button still held on the next poll is reported as a
    // fresh press to the save/load screen.
    state::gMouseButtons = 0;
    return true;
  }
  if (WasChosen(screens::kItemSettings)) {
    screens::OpenConfigScreen(0);
    return true;
  }
  // Both names quit; both choices are used up so that one click asks once.
  const bool end = WasChosen(screens::kItemEnd);
  const bool quitGame = WasChosen(screens::kItemQuitGame);
  if (end || quitGame) {
    screens::OpenConfirmPanel(state::gConfirmExitText, screens::kConfirmExit);
    return true;
  }
  if (WasChosen(screens::kItemEndReplay)) {
    screens::OpenConfirmPanel(state::gConfirmEndReplayText, screens::kConfirmEndReplay);
    return true;
  }
  if (WasChosen(screens::kItemBackToTitle)) {
    // During the staff roll, going back to the title skips the confirm panel: the scene is reset,
    // play state zeroed, and the title script started.
    if (state::gGameMode == state::kModeStaffRoll) {
      screens::ResetScene();
      gVarBankS[S::PlayState] = 0;
      presentation::SetBackground("S000", 1);
      script::StartScript(screens::kTitleScript, 0);
    } else {
      screens::OpenConfirmPanel(state::gConfirmTitleText, screens::kConfirmTitle);
    }
    return true;
  }
  // Unlike the other choices this one does not return: after the reset the poll goes on to the
  // maximise check, and the rest of the frame's input still runs unless that was chosen too.
  if (WasChosen(screens::kItemStandardSize)) {
    if (PictureSequenceRuns()) return true;
    platform::KitDeleteMenuItem(screens::kItemStandardSize);
    // gWindowScale is set before the kit call so that PollWindowSize sees no difference on the
    // next frame and does not treat the reset as a user resize.
    state::gWindowScale = 1.0;
    state::gStandardSizeItemAdded = 0;
    platform::KitSetWindowScale(1.0, -1.0);
  }
  if (WasChosen(screens::kItemMaximise)) {
    if (!PictureSequenceRuns()) SetScreenMode(2);
    return true;
  }
  return false;
}

// Step 3: a size the user gave the window, kept or undone by the record's policy.
void PollWindowSize() {
  const double scale = platform::KitGetWindowScale();
  // gWindowScale holds the last accepted scale, so any difference is a size the user gave the
  // window since then.
  if (scale == state::gWindowScale) return;
  if (state::gScreenMode == 2) {
    // The player resized the desktop-size window: it becomes a plain window
    // again, and that is what the next start opens.
    SetScreenMode(0);
    return;
  }
  // Policy 1 undoes every resize; policy 2 undoes only a shrink. For example, under policy 2 a
  // scale of 1.5 is kept and 0.8 is put back.
  const bool undo = state::gWindowSizePolicy == 1 || (state::gWindowSizePolicy == 2 && scale < 1.0);
  if (undo) {
    platform::KitSetWindowScale(state::gWindowScale, -1.0);
    return;
  }
  // The standard-size item is added once, on the first non-1.0 scale; the flag stops duplicates
  // and is cleared when that item is chosen and deleted.
  if (scale != 1.0 && state::gStandardSizeItemAdded == 0) {
    platform::KitAddMenuItem("", screens::kItemStandardSize);
    state::gStandardSizeItemAdded = 1;
  }
  state::gWindowScale = scale;
}

void PollMouseMove() {
  int x = 0;
  int y = 0;
  platform::KitGetMousePosition(&x, &y);
  state::gRawMouseX = x;
  state::gRawMouseY = y;
  // The raw position is kept as the kit reports it, and the game position has the draw origin
  // taken off.
  x -= state::gDrawOriginX;
  y -= state::gDrawOriginY;
  // Every 8th frame even without movement, so hovers follow screens that change under a still mouse.
  if (x != state::gMouseX || y != state::gMouseY || state::gFrameCounter % 8 == 0) {
    state::gMouseX = x;
    state::gMouseY = y;
    Handlers().mouseMove();
  }
}

// Step 5. True when consumed.
bool PollButtons() {
  const int32_t now = platform::KitGetMouseButtons();
  // The script slot gets the button state every frame, even when nothing changed.
  gVarBankS[S::MouseButtons] = now;
  const int32_t old = state::gMouseButtons;
  state::gMouseButtons = now;
  if (now == old) return false;
  // Example: old 0b01 and now 0b10 give an xor of 0b11, so pressed is 0b10 and released is 0b01.
  const int32_t pressed = (now ^ old) & now;
  const int32_t released = (now ^ old) & old;
  if (pressed != 0 && Handlers().buttonDown(pressed)) {
    // The releases of this frame were not reported: they are told next frame.
    state::gMouseButtons |= released;
    return true;
  }
  return released != 0 && Handlers().buttonUp(released);
}

// Step 7. True when consumed.
bool PollKeys() {
  // The two buffers swap roles each poll, so the buffer read last frame becomes the previous state
  // without a copy.
  state::gKeyStateIndex ^= 1;
  uint8_t* current = state::gKeyStates[state::gKeyStateIndex];
  const uint8_t* previous = state::gKeyStates[state::gKeyStateIndex ^ 1];
  platform::KitGetAllKeys(current);
  // Values are normalised to 0 or 1 so that only press changes count, not different nonzero values
  // from the kit.
  for (int code = 0; code < 256; ++code) current[code] = current[code] != 0 ? 1 : 0;
  // The Ctrl state is set from the whole new reading before any key handler runs.
  state::gCtrlHeld = (current[state::kKeyLeftCtrl] != 0 || current[state::kKeyRightCtrl] != 0) ? 1 : 0;
  for (int code = 0; code < 256; ++code) {
    if (current[code] == previous[code]) continue;
    const bool consumed = current[code] != 0 ? Handlers().keyDown(code) : Handlers().keyUp(code);
    if (consumed) {
      // The changes of higher keys were not reported: keep their old state so
      // that the next frame reports them.
      for (int later = code + 1; later < 256; ++later) current[later] = previous[later];
      return true;
    }
  }
  return false;
}

// Step 7 of the press: a click on a blocking effect. True when consumed.
bool CutBlockingEffect() {
  // Cutting a picture effect or movie returns false, so the same click goes on into the game-mode
  // handling below; cutting a transition consumes the click.
  switch (state::gBlockingEffect) {
    case state::kEffectEffect:
      if (presentation::gMovieMode == 0) {
        // A ClickCannotCut slot of exactly 1 leaves the effect running.
        if (gVarBankS[S::ClickCannotCut] != 1) {
          platform::KitDeleteGraph(presentation::gFrameAnim.graph);
          sound::FadeOutSoundEffect();
          presentation::gFrameAnim = presentation::FrameAnim{};
          state::gBlockingEffect = state::kEffectNone;
          screens::UpdateWindowMenuState(0);
        }
      } else if (presentation::gMovieMode == 2) {
        if (gVarBankS[S::ClickCannotCut] != 1 && presentation::gMovieEnded == 0) {
          platform::KitPauseGraphMovie(presentation::gMovieGraph, 0);
          presentation::gMovieEnded = 0;
          presentation::gFrameAnim = presentation::FrameAnim{};
          state::gBlockingEffect = state::kEffectNone;
          platform::SleepMilliseconds(100);
          platform::KitDeleteGraph(presentation::gMovieGraph);
          presentation::gMovieGraph = -1;
        }
      }
      return false;
    case state::kEffectTransition:
      // The TransitionCut slot records for scripts that the transition was cut; the saved old
      // screen is freed and -1 marks it as gone.
      gVarBankS[S::TransitionCut] = 1;
      presentation::gTransition.type = 0;
      state::gBlockingEffect = state::kEffectNone;
      platform::KitDeleteGraph(presentation::gTransitionOldScreen);
      presentation::gTransitionOldScreen = -1;
      gVarBankS[S::RuleWipeSpeed] = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

InputHandlers DefaultInputHandlers() {
  return InputHandlers{HandleButtonDown, HandleButtonUp, HandleMouseMove, HandleWheel, HandleKeyDown, HandleKeyUp};
}

InputHandlers& Handlers() {
  // A function-local static is built on its first call and replaced as a whole by ResetInputState.
  static InputHandlers handlers = DefaultInputHandlers();
  return handlers;
}
KORU_FRESH_STATE(InputHandlers, Handlers());

void ResetInputState() {
  Handlers() = DefaultInputHandlers();
  state::gMouseX = state::gMouseY = state::gRawMouseX = state::gRawMouseY = 0;
  state::gMouseButtons = 0;
  state::gWheelSteps = 0;
  state::gCtrlHeld = 0;
  // With both key buffers zeroed, the first poll afterwards reports every key already held as a
  // new press.
  std::memset(state::gKeyStates, 0, sizeof state::gKeyStates);
  state::gKeyStateIndex = 0;
  state::gStandardSizeItemAdded = 0;
}

bool PollInput() {
  // While the window is inactive nothing is read or stored, so changes made meanwhile are reported
  // when it becomes active again.
  if (platform::KitIsWindowActive() == 0) return false;
  // The menu bar is polled only in screen mode 0, the plain window.
  if (state::gScreenMode == 0 && PollMenuBar()) return true;
  PollWindowSize();
  PollMouseMove();
  if (PollButtons()) return true;
  // The wheel is read every frame; HandleWheel and the arrow-key path both rely on the sign of
  // gWheelSteps.
  state::gWheelSteps = platform::KitGetWheelTurns(1);
  if (state::gWheelSteps != 0 && Handlers().wheel()) return true;
  // Keys come last, so when a button or the wheel consumes the frame the key buffers are not
  // swapped and their changes wait for the next poll.
  return PollKeys();
}

bool HandleButtonDown(int pressed) {
  // The system menu gets the click first in the modes from scene to gallery, unless a choice has a
  // cancel target.
  if (state::gGameMode >= state::kModeScene && state::gGameMode <= state::kModeGallery && presentation::gChoiceCancelTarget == 0 &&
      screens::HandleSystemMenuClick(pressed)) {
    return true;
  }
  if (state::gMouseY < 0) return false;  // on the bar above the game screen
  // An open confirm panel takes every click, whichever button.
  if (state::gConfirmKind != 0) {
    screens::HandleConfirmPanelClick(pressed);
    return true;
  }

  // Unless full effects are kept while skipping, any click ends the script's pending sleep.
  if (gVarBankS[S::FullEffectsWhenSkipping] == 0) state::gSleepMilliseconds = 0;
  // A left click stops the voice unless the VoiceContinues setting is on.
  if ((pressed & kMouseLeft) != 0 && gVarBankG[G::VoiceContinues] == 0) sound::StopVoice();
  if (presentation::gCellClickState == presentation::kCellClickWaiting) {
    presentation::gCellClickState = presentation::kCellClickPressed;
  }

  // An open sub-screen owns the click, so nothing below runs.
  switch (state::gSubScreen) {
    case state::kSubWindowHidden: ShowHiddenWindow(); return true;
    case state::kSubListBacklog: screens::HandleListBacklogClick(pressed); return true;
    case state::kSubRewindBacklog: screens::HandleRewindBacklogClick(pressed); return true;
    case state::kSubConfig: screens::HandleConfigClick(pressed); return true;
    case state::kSubSaveLoad: screens::HandleSaveLoadClick(pressed); return true;
    case state::kSubPicture:
      // Any click closes the picture view; volumes are applied again and -1 marks the picture
      // graph as freed.
      state::gSubScreen = state::kSubNone;
      sound::ApplySoundVolumes();
      platform::KitDeleteGraph(presentation::gSubScreenPictureGraph);
      presentation::gSubScreenPictureGraph = -1;
      return true;
    default: break;
  }

  if (gVarBankS[S::ForcedAuto] != 0) return false;  // clicks do not advance forced auto text
  if (state::gTitleMode == 3) return false;
  if (CutBlockingEffect()) return true;
  // In effect wait mode 2 a left click runs every effect to its end at once.
  if (presentation::gEffectWaitMode == 2 && (pressed & kMouseLeft) != 0) {
    presentation::RunEffectsUntilIdle();
    return true;
  }

  switch (state::gGameMode) {
    case state::kModeScene:
      presentation::HastenNextCommandCell();
      // After the command cell is hastened, a click right of or below the game screen does not
      // advance anything.
      if (state::gMouseX >= state::gScreenWidth || state::gMouseY >= state::gScreenHeight) return false;
      // A click during skip or auto only stops that mode; the text advances on a later click.
      if (state::gSkipActive != 0) {
        StopSkip();
        Ops().trackQuickButtonHover();
        return true;
      }
      if (state::gAutoLevel != 0) {
        state::gAutoLevel = 0;
        Ops().trackQuickButtonHover();
        return true;
      }
      if (screens::HandleQuickButtonClick(pressed) != 0) return true;
      break;
    case state::kModeChoice:
      if (screens::HandleQuickButtonClick(pressed) != 0) return true;
      if (presentation::gClickMapOverScene != 0 && screens::HandleQuickButtonClick(pressed) != 0) return true;
      // In choice mode a click the quick buttons did not take goes to the choice, which always
      // consumes it.
      presentation::HandleChoiceClick(pressed);
      return true;
    case state::kModeClickMap:
      if (presentation::gClickMapOverScene != 0 && screens::HandleQuickButtonClick(pressed) != 0) return true;
      presentation::HandleChoiceClick(pressed);
      return true;
    case state::kModeBattle:
      presentation::HastenNextCommandCell();
      screens::HandleBattleClick(pressed);
      return true;
    case state::kModeGallery: screens::HandleViewClick(pressed); return true;
    case state::kModeStaffRoll: screens::HandleStaffRollClick(pressed); return true;
    case state::kModeSelectionTree: screens::HandleSelectionTreeClick(pressed); return true;
    default: break;  // stopped: the waits below
  }

  // Only the left button releases script waits.
  if ((pressed & kMouseLeft) == 0) return false;
  switch (state::gScriptWait) {
    // With no wait pending, the click finishes the message still being displayed.
    case state::kWaitNone: presentation::FinishMessageDisplay(); return true;
    case state::kWaitPageClick: PageClick(); return true;
    case state::kWaitClick:
    case state::kWaitVoiceEnd:
    case state::kWaitSoundEffectEnd:
    // A plain click wait and each sound-end wait are all released by a click.
    case state::kWaitVoiceAndSoundEffectEnd: state::gScriptWait = state::kWaitNone; return true;
    case state::kWaitBgZoomEnd: return true;  // the zoom must end first
    default: return false;
  }
}

bool HandleButtonUp(int) {
  // Only backlog, config and selection-tree releases consume the event; the other modes handle the
  // release and let the poll go on.
  if (state::gSubScreen == state::kSubListBacklog) {
    screens::EndBacklogScrollDrag();
    return true;
  }
  if (state::gSubScreen == state::kSubConfig) {
    screens::HandleConfigRelease();
    return true;
  }
  switch (state::gGameMode) {
    case state::kModeScene: screens::HandleQuickButtonRelease(); return false;
    case state::kModeBattle: screens::HandleBattleRelease(); return false;
    case state::kModeGallery: screens::StopViewScroll(); return false;
    case state::kModeSelectionTree: screens::HandleSelectionTreeRelease(); return true;
    default: return false;
  }
}

void HandleMouseMove() {
  // While a confirm panel is open, hover goes to it alone.
  if (state::gConfirmKind != 0) {
    screens::TrackConfirmPanelHover();
    return;
  }
  switch (state::gSubScreen) {
    case state::kSubListBacklog: screens::TrackListBacklogHover(); return;
    case state::kSubConfig:
      screens::TrackSystemMenuHover();
      screens::TrackConfigHover();
      return;
    case state::kSubSaveLoad:
      screens::TrackSystemMenuHover();
      screens::TrackSaveLoadHover();
      return;
    default: break;
  }
  // The system menu follows the mouse in the modes from scene to gallery, as HandleButtonDown
  // gives it their clicks first.
  if (state::gGameMode >= state::kModeScene && state::gGameMode <= state::kModeGallery) screens::TrackSystemMenuHover();
  switch (state::gGameMode) {
    case state::kModeScene: Ops().trackQuickButtonHover(); break;
    case state::kModeChoice:
      Ops().trackQuickButtonHover();
      presentation::TrackChoiceHover();
      if (presentation::gClickMapOverScene != 0) Ops().trackQuickButtonHover();
      break;
    case state::kModeClickMap:
      presentation::TrackChoiceHover();
      if (presentation::gClickMapOverScene != 0) Ops().trackQuickButtonHover();
      break;
    case state::kModeBattle: screens::TrackBattleHover(); break;
    case state::kModeGallery: screens::TrackViewHover(); break;
    case state::kModeSelectionTree: screens::TrackSelectionTreeHover(); break;
    default: break;
  }
}

bool HandleWheel() {
  // During a picture sequence the wheel is not consumed, so the poll goes on to the keys.
  if (PictureSequenceRuns()) return false;
  if (state::gConfirmKind != 0) return true;  // ignored
  if (state::gGameMode == state::kModeGallery) {
    screens::HandleViewWheel();
    return true;
  }
  if (!InGame()) return false;
  switch (state::gSubScreen) {
    case state::kSubWindowHidden:
    case state::kSubConfig:
    case state::kSubSaveLoad: return false;
    case state::kSubListBacklog: screens::ScrollListBacklog(); return true;
    case state::kSubRewindBacklog: screens::ScrollRewindBacklog(); return true;
    default: break;
  }
  switch (state::gGameMode) {
    case state::kModeBattle: screens::HandleBattleWheel(); return true;
    case state::kModeScene:
    case state::kModeChoice:
    case state::kModeClickMap:
      if (!InsideGameScreen()) return false;
      // A negative step count acts as a page click; the Down key sends -2 here.
      if (state::gWheelSteps < 0) {
        // Toward the user: a page click.
        if (gVarBankG[G::VoiceContinues] == 0) sound::StopVoice();
        if (state::gScriptWait == state::kWaitPageClick) {
          PageClick();
        } else if (state::gScriptWait == state::kWaitClick) {
          state::gScriptWait = state::kWaitNone;
        }
        return true;
      }
      // Turning away from the user with text fully shown opens a backlog: the list style when
      // BacklogStyle is nonzero, the rewind style otherwise.
      if (state::gWheelSteps > 0 && state::gTextState == 0) {
        presentation::FinishMessageDisplay();
        if (gVarBankG[G::BacklogStyle] != 0) {
          screens::OpenListBacklog();
        } else {
          screens::OpenRewindBacklog();
        }
        return true;
      }
      return false;
    default: return false;
  }
}

bool HandleKeyDown(int code) {
  if (state::gConfirmKind == screens::kConfirmNameEntry) return true;  // the text input takes every key
  switch (code) {
    // Esc and Enter go through HandleButtonDown as right and left clicks, so every click rule
    // applies; the key counts as consumed whatever the click did.
    case state::kKeyEsc: HandleButtonDown(kMouseRight); return true;
    case state::kKeyEnter:
    case state::kKeyPadEnter: HandleButtonDown(kMouseLeft); return true;
    case state::kKeyLeftCtrl:
    case state::kKeyRightCtrl:
      // Skip while held.
      sound::StopVoice();
      state::gSkipActive = 1;
      state::gCtrlSkipActive = 1;
      gVarBankS[S::SkipActive] = 1;
      return true;
    case state::kKeyBackspace:
      if (!InGame()) return false;
      screens::ExecuteQuickButton(kActionListBacklog);
      return true;
    case state::kKeyW:
      if (KeyDisabled(kDisableW)) return false;
      // W switches between screen mode 2 and the plain window, mode 0.
      SetScreenMode(state::gScreenMode == 2 ? 0 : 2);
      return true;
    case state::kKeyR:
      if (KeyDisabled(kDisableReplayVoice) || !InGame()) return false;
      screens::ExecuteQuickButton(kActionReplayVoice);
      return true;
    case state::kKeyA:
      if (KeyDisabled(kDisableAuto) || !InGame()) return false;
      screens::ExecuteQuickButton(kActionAuto);
      return true;
    case state::kKeyS:
      // Quick save needs a play state of exactly 1, while quick load below checks only its disable
      // byte.
      if (KeyDisabled(kDisableSaveLoad) || gVarBankS[S::PlayState] != 1) return false;
      screens::ExecuteQuickButton(kActionQuickSave);
      return true;
    case state::kKeyL:
      if (KeyDisabled(kDisableSaveLoad)) return false;
      screens::ExecuteQuickButton(kActionQuickLoad);
      return true;
    case state::kKeySpace:
      if (!InGame()) return false;
      // Space shows a hidden window, or hides the message window when it is shown.
      if (state::gSubScreen == state::kSubWindowHidden) {
        ShowHiddenWindow();
      } else if (gVarBankS[S::MessageWindowShown] != 0) {
        screens::ExecuteQuickButton(kActionHideWindow);
      }
      return true;
    case state::kKeyUp:
    case state::kKeyDown:
      if (KeyDisabled(kDisableUpDown) || !InGame()) return false;
      // Up becomes +2, which opens or scrolls the backlog, and Down becomes -2, a page click;
      // HandleWheel's answer is ignored.
      state::gWheelSteps = code == state::kKeyUp ? 2 : -2;
      HandleWheel();
      return true;
    case state::kKeyPageUp:
      if (KeyDisabled(kDisablePages) || !InGame()) return false;
      // PageUp scrolls an open rewind backlog or opens it in the text modes; PageDown only scrolls
      // an open one.
      if (state::gSubScreen == state::kSubRewindBacklog) {
        state::gWheelSteps = 2;
        screens::ScrollRewindBacklog();
      } else if (state::gGameMode == state::kModeScene || state::gGameMode == state::kModeChoice || state::gGameMode == state::kModeClickMap) {
        screens::OpenRewindBacklog();
      }
      return true;
    case state::kKeyPageDown:
      if (KeyDisabled(kDisablePages) || !InGame()) return false;
      if (state::gSubScreen == state::kSubRewindBacklog) {
        state::gWheelSteps = -2;
        screens::ScrollRewindBacklog();
      }
      return true;
    default: return false;
  }
}

bool HandleKeyUp(int code) {
  // Only a Ctrl release is handled, and it ends skip whatever started it.
  if (code != state::kKeyLeftCtrl && code != state::kKeyRightCtrl) return false;
  state::gSkipActive = 0;
  state::gCtrlSkipActive = 0;
  gVarBankS[S::SkipActive] = 0;
  return true;
}

}  // namespace koru::core
