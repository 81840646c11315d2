#include "core/input.h"

#include <cstring>

#include "core/config_record.h"
#include "core/dispatcher.h"
#include "core/display_mode.h"
#include "core/game_state.h"
#include "core/system_definitions.h"
#include "platform/backend.h"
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
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/movies.h"
#include "script/slots.h"
#include "script/sys_slots.h"
#include "script/variables.h"
#include "sound/channels.h"

namespace koru::core {
namespace {

using platform::kMouseLeft;
using platform::kMouseRight;
using script::gVarBankG;
using script::gVarBankS;
namespace S = script::SysSlot;
namespace G = script::SettingSlot;

// The record's key-disable bytes.
enum KeyDisable { kDisableW = 0, kDisableSaveLoad = 1, kDisableAuto = 2, kDisableReplayVoice = 3,
                  kDisableUpDown = 4, kDisablePages = 5 };

// Quick-button actions the keys run.
enum QuickAction { kActionHideWindow = 2, kActionListBacklog = 3, kActionAuto = 4, kActionQuickSave = 5,
                   kActionQuickLoad = 6, kActionReplayVoice = 10 };

bool PictureSequenceRuns() { return script::gFrameAnim.fps != 0; }
bool InGame() { return gVarBankS[S::PlayState] != 0; }
bool KeyDisabled(int index) { return gConfig.keyDisabled[index] != 0; }
bool InsideGameScreen() { return gMouseX >= 0 && gMouseY >= 0 && gMouseX < gScreenWidth && gMouseY < gScreenHeight; }
bool WasChosen(const char* item) { return platform::KitWasMenuItemChosen(item) == 1; }

// The hidden message window comes back.
void ShowHiddenWindow() {
  screens::UpdateWindowMenuState(0);
  presentation::StartWindowOpenFade(500);
  gSubScreen = kSubNone;
}

// A page click: the rest of the text at once, or the page cleared and the wait over.
void PageClick() {
  if (gTextState != 0) {
    presentation::RevealAllMessageCells();
  } else {
    Ops().clearMessagePage();
    gScriptWait = kWaitNone;
  }
}

void StopSkip() {
  gSkipActive = 0;
  gSkipRequested = 0;
  gVarBankS[S::SkipActive] = 0;
}

// Step 2: the window menu bar. True when a choice consumed the frame.
bool PollMenuBar() {
  if (presentation::gEffectWaitMode != 0 || script::gMovieGraph != -1 || PictureSequenceRuns()) {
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
    gMouseButtons = 0;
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
    screens::OpenConfirmPanel(gConfirmExitText, screens::kConfirmExit);
    return true;
  }
  if (WasChosen(screens::kItemEndReplay)) {
    screens::OpenConfirmPanel(gConfirmEndReplayText, screens::kConfirmEndReplay);
    return true;
  }
  if (WasChosen(screens::kItemBackToTitle)) {
    if (gGameMode == kModeStaffRoll) {
      ResetScene();
      gVarBankS[S::PlayState] = 0;
      presentation::SetBackground("S000", 1);
      script::StartScript("stitle", 0);
    } else {
      screens::OpenConfirmPanel(gConfirmTitleText, screens::kConfirmTitle);
    }
    return true;
  }
  if (WasChosen(screens::kItemStandardSize)) {
    if (PictureSequenceRuns()) return true;
    platform::KitDeleteMenuItem(screens::kItemStandardSize);
    gWindowScale = 1.0;
    gStandardSizeItemAdded = 0;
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
  if (scale == gWindowScale) return;
  if (gScreenMode == 2) LeaveDesktopWindow();
  const bool undo = gWindowSizePolicy == 1 || (gWindowSizePolicy == 2 && scale < 1.0);
  if (undo) {
    platform::KitSetWindowScale(gWindowScale, -1.0);
    return;
  }
  if (scale != 1.0 && gStandardSizeItemAdded == 0) {
    platform::KitAddMenuItem("", screens::kItemStandardSize);
    gStandardSizeItemAdded = 1;
  }
  gWindowScale = scale;
}

void PollMouseMove() {
  int x = 0;
  int y = 0;
  platform::KitGetMousePosition(&x, &y);
  gRawMouseX = x;
  gRawMouseY = y;
  x -= gDrawOriginX;
  y -= gDrawOriginY;
  // Every 8th frame even without movement, so hovers follow screens that change under a still mouse.
  if (x != gMouseX || y != gMouseY || gFrameCounter % 8 == 0) {
    gMouseX = x;
    gMouseY = y;
    Handlers().mouseMove();
  }
}

// Step 5. True when consumed.
bool PollButtons() {
  const int32_t now = platform::KitGetMouseButtons();
  gVarBankS[S::MouseButtons] = now;
  const int32_t old = gMouseButtons;
  gMouseButtons = now;
  if (now == old) return false;
  const int32_t pressed = (now ^ old) & now;
  const int32_t released = (now ^ old) & old;
  if (pressed != 0 && Handlers().buttonDown(pressed)) {
    // The releases of this frame were not reported: they are told next frame.
    gMouseButtons |= released;
    return true;
  }
  return released != 0 && Handlers().buttonUp(released);
}

// Step 7. True when consumed.
bool PollKeys() {
  gKeyStateIndex ^= 1;
  uint8_t* current = gKeyStates[gKeyStateIndex];
  const uint8_t* previous = gKeyStates[gKeyStateIndex ^ 1];
  platform::KitGetAllKeys(current);
  for (int code = 0; code < 256; ++code) current[code] = current[code] != 0 ? 1 : 0;
  gCtrlHeld = (current[kKeyLeftCtrl] != 0 || current[kKeyRightCtrl] != 0) ? 1 : 0;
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
  switch (gBlockingEffect) {
    case kEffectEffect:
      if (script::gMovieMode == 0) {
        if (gVarBankS[S::ClickCannotCut] != 1) {
          platform::KitDeleteGraph(script::gFrameAnim.graph);
          sound::FadeOutSoundEffect();
          script::gFrameAnim = script::FrameAnim{};
          gBlockingEffect = kEffectNone;
          screens::UpdateWindowMenuState(0);
        }
      } else if (script::gMovieMode == 2) {
        if (gVarBankS[S::ClickCannotCut] != 1 && script::gMovieEnded == 0) {
          platform::KitPauseGraphMovie(script::gMovieGraph, 0);
          script::gMovieEnded = 0;
          script::gFrameAnim = script::FrameAnim{};
          gBlockingEffect = kEffectNone;
          platform::SleepMilliseconds(100);
          platform::KitDeleteGraph(script::gMovieGraph);
          script::gMovieGraph = -1;
        }
      }
      return false;
    case kEffectTransition:
      gVarBankS[S::TransitionCut] = 1;
      presentation::gTransition.type = 0;
      gBlockingEffect = kEffectNone;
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
  static InputHandlers handlers = DefaultInputHandlers();
  return handlers;
}

void ResetInputState() {
  Handlers() = DefaultInputHandlers();
  gMouseX = gMouseY = gRawMouseX = gRawMouseY = 0;
  gMouseButtons = 0;
  gWheelSteps = 0;
  gCtrlHeld = 0;
  std::memset(gKeyStates, 0, sizeof gKeyStates);
  gKeyStateIndex = 0;
  gStandardSizeItemAdded = 0;
}

bool PollInput() {
  if (platform::KitIsWindowActive() == 0) return false;
  if (gScreenMode == 0 && PollMenuBar()) return true;
  PollWindowSize();
  PollMouseMove();
  if (PollButtons()) return true;
  gWheelSteps = platform::KitGetWheelTurns(1);
  if (gWheelSteps != 0 && Handlers().wheel()) return true;
  return PollKeys();
}

bool HandleButtonDown(int pressed) {
  if (gGameMode >= kModeScene && gGameMode <= kModeGallery && presentation::gChoiceCancelTarget == 0 &&
      screens::HandleSystemMenuClick(pressed)) {
    return true;
  }
  if (gMouseY < 0) return false;  // on the bar above the game screen
  if (gConfirmKind != 0) {
    screens::HandleConfirmPanelClick(pressed);
    return true;
  }

  if (gVarBankS[S::FullEffectsWhenSkipping] == 0) gSleepMilliseconds = 0;
  if ((pressed & kMouseLeft) != 0 && gVarBankG[G::VoiceContinues] == 0) sound::StopVoice();
  if (presentation::gCellClickState == presentation::kCellClickWaiting) {
    presentation::gCellClickState = presentation::kCellClickPressed;
  }

  switch (gSubScreen) {
    case kSubWindowHidden: ShowHiddenWindow(); return true;
    case kSubListBacklog: screens::HandleListBacklogClick(pressed); return true;
    case kSubRewindBacklog: screens::HandleRewindBacklogClick(pressed); return true;
    case kSubConfig: screens::HandleConfigClick(pressed); return true;
    case kSubSaveLoad: screens::HandleSaveLoadClick(pressed); return true;
    case kSubPicture:
      gSubScreen = kSubNone;
      sound::ApplySoundVolumes();
      platform::KitDeleteGraph(presentation::gSubScreenPictureGraph);
      presentation::gSubScreenPictureGraph = -1;
      return true;
    default: break;
  }

  if (gVarBankS[S::ForcedAuto] != 0) return false;  // clicks do not advance forced auto text
  if (gTitleMode == 3) return false;
  if (CutBlockingEffect()) return true;
  if (presentation::gEffectWaitMode == 2 && (pressed & kMouseLeft) != 0) {
    presentation::RunEffectsUntilIdle();
    return true;
  }

  switch (gGameMode) {
    case kModeScene:
      presentation::HastenNextCommandCell();
      if (gMouseX >= gScreenWidth || gMouseY >= gScreenHeight) return false;
      if (gSkipActive != 0) {
        StopSkip();
        Ops().trackQuickButtonHover();
        return true;
      }
      if (gAutoLevel != 0) {
        gAutoLevel = 0;
        Ops().trackQuickButtonHover();
        return true;
      }
      if (presentation::HandleQuickButtonClick(pressed) != 0) return true;
      break;
    case kModeChoice:
      if (presentation::HandleQuickButtonClick(pressed) != 0) return true;
      if (presentation::gClickMapOverScene != 0 && presentation::HandleQuickButtonClick(pressed) != 0) return true;
      presentation::HandleChoiceClick(pressed);
      return true;
    case kModeClickMap:
      if (presentation::gClickMapOverScene != 0 && presentation::HandleQuickButtonClick(pressed) != 0) return true;
      presentation::HandleChoiceClick(pressed);
      return true;
    case kModeBattle:
      presentation::HastenNextCommandCell();
      screens::HandleBattleClick(pressed);
      return true;
    case kModeGallery: screens::HandleViewClick(pressed); return true;
    case kModeStaffRoll: screens::HandleStaffRollClick(pressed); return true;
    case kModeSelectionTree: screens::HandleSelectionTreeClick(pressed); return true;
    default: break;  // stopped: the waits below
  }

  if ((pressed & kMouseLeft) == 0) return false;
  switch (gScriptWait) {
    case kWaitNone: presentation::FinishMessageDisplay(); return true;
    case kWaitPageClick: PageClick(); return true;
    case kWaitClick:
    case kWaitVoiceEnd:
    case kWaitSoundEffectEnd:
    case kWaitVoiceAndSoundEffectEnd: gScriptWait = kWaitNone; return true;
    case kWaitBgZoomEnd: return true;  // the zoom must end first
    default: return false;
  }
}

bool HandleButtonUp(int) {
  if (gSubScreen == kSubListBacklog) {
    screens::EndBacklogScrollDrag();
    return true;
  }
  if (gSubScreen == kSubConfig) {
    screens::HandleConfigRelease();
    return true;
  }
  switch (gGameMode) {
    case kModeScene: presentation::HandleQuickButtonRelease(); return false;
    case kModeBattle: screens::HandleBattleRelease(); return false;
    case kModeGallery: screens::StopViewScroll(); return false;
    case kModeSelectionTree: screens::HandleSelectionTreeRelease(); return true;
    default: return false;
  }
}

void HandleMouseMove() {
  if (gConfirmKind != 0) {
    screens::TrackConfirmPanelHover();
    return;
  }
  switch (gSubScreen) {
    case kSubListBacklog: screens::TrackListBacklogHover(); return;
    case kSubConfig:
      screens::TrackSystemMenuHover();
      screens::TrackConfigHover();
      return;
    case kSubSaveLoad:
      screens::TrackSystemMenuHover();
      screens::TrackSaveLoadHover();
      return;
    default: break;
  }
  if (gGameMode >= kModeScene && gGameMode <= kModeGallery) screens::TrackSystemMenuHover();
  switch (gGameMode) {
    case kModeScene: Ops().trackQuickButtonHover(); break;
    case kModeChoice:
      Ops().trackQuickButtonHover();
      presentation::TrackChoiceHover();
      if (presentation::gClickMapOverScene != 0) Ops().trackQuickButtonHover();
      break;
    case kModeClickMap:
      presentation::TrackChoiceHover();
      if (presentation::gClickMapOverScene != 0) Ops().trackQuickButtonHover();
      break;
    case kModeBattle: screens::TrackBattleHover(); break;
    case kModeGallery: screens::TrackViewHover(); break;
    case kModeSelectionTree: screens::TrackSelectionTreeHover(); break;
    default: break;
  }
}

bool HandleWheel() {
  if (PictureSequenceRuns()) return false;
  if (gConfirmKind != 0) return true;  // ignored
  if (gGameMode == kModeGallery) {
    screens::HandleViewWheel();
    return true;
  }
  if (!InGame()) return false;
  switch (gSubScreen) {
    case kSubWindowHidden:
    case kSubConfig:
    case kSubSaveLoad: return false;
    case kSubListBacklog: screens::ScrollListBacklog(); return true;
    case kSubRewindBacklog: screens::ScrollRewindBacklog(); return true;
    default: break;
  }
  switch (gGameMode) {
    case kModeBattle: screens::HandleBattleWheel(); return true;
    case kModeScene:
    case kModeChoice:
    case kModeClickMap:
      if (!InsideGameScreen()) return false;
      if (gWheelSteps < 0) {
        // Toward the user: a page click.
        if (gVarBankG[G::VoiceContinues] == 0) sound::StopVoice();
        if (gScriptWait == kWaitPageClick) {
          PageClick();
        } else if (gScriptWait == kWaitClick) {
          gScriptWait = kWaitNone;
        }
        return true;
      }
      if (gWheelSteps > 0 && gTextState == 0) {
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
  if (gConfirmKind == screens::kConfirmNameEntry) return true;  // the text input takes every key
  switch (code) {
    case kKeyEsc: HandleButtonDown(kMouseRight); return true;
    case kKeyEnter:
    case kKeyPadEnter: HandleButtonDown(kMouseLeft); return true;
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
      // Skip while held.
      sound::StopVoice();
      gSkipActive = 1;
      gCtrlSkipActive = 1;
      gVarBankS[S::SkipActive] = 1;
      return true;
    case kKeyBackspace:
      if (!InGame()) return false;
      presentation::ExecuteQuickButton(kActionListBacklog);
      return true;
    case kKeyW:
      if (KeyDisabled(kDisableW)) return false;
      SetScreenMode(gScreenMode == 2 ? 0 : 2);
      return true;
    case kKeyR:
      if (KeyDisabled(kDisableReplayVoice) || !InGame()) return false;
      presentation::ExecuteQuickButton(kActionReplayVoice);
      return true;
    case kKeyA:
      if (KeyDisabled(kDisableAuto) || !InGame()) return false;
      presentation::ExecuteQuickButton(kActionAuto);
      return true;
    case kKeyS:
      if (KeyDisabled(kDisableSaveLoad) || gVarBankS[S::PlayState] != 1) return false;
      presentation::ExecuteQuickButton(kActionQuickSave);
      return true;
    case kKeyL:
      if (KeyDisabled(kDisableSaveLoad)) return false;
      presentation::ExecuteQuickButton(kActionQuickLoad);
      return true;
    case kKeySpace:
      if (!InGame()) return false;
      if (gSubScreen == kSubWindowHidden) {
        ShowHiddenWindow();
      } else if (gVarBankS[S::MessageWindowShown] != 0) {
        presentation::ExecuteQuickButton(kActionHideWindow);
      }
      return true;
    case kKeyUp:
    case kKeyDown:
      if (KeyDisabled(kDisableUpDown) || !InGame()) return false;
      gWheelSteps = code == kKeyUp ? 2 : -2;
      HandleWheel();
      return true;
    case kKeyPageUp:
      if (KeyDisabled(kDisablePages) || !InGame()) return false;
      if (gSubScreen == kSubRewindBacklog) {
        gWheelSteps = 2;
        screens::ScrollRewindBacklog();
      } else if (gGameMode == kModeScene || gGameMode == kModeChoice || gGameMode == kModeClickMap) {
        screens::OpenRewindBacklog();
      }
      return true;
    case kKeyPageDown:
      if (KeyDisabled(kDisablePages) || !InGame()) return false;
      if (gSubScreen == kSubRewindBacklog) {
        gWheelSteps = -2;
        screens::ScrollRewindBacklog();
      }
      return true;
    default: return false;
  }
}

bool HandleKeyUp(int code) {
  if (code != kKeyLeftCtrl && code != kKeyRightCtrl) return false;
  gSkipActive = 0;
  gCtrlSkipActive = 0;
  gVarBankS[S::SkipActive] = 0;
  return true;
}

}  // namespace koru::core
