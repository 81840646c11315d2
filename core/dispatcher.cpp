#include "core/dispatcher.h"

#include "core/game_state.h"
#include "core/input.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/compositor.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/interpreter.h"
#include "script/sync_events.h"
#include "script/sys_slots.h"
#include "script/variables.h"
#include "sound/channels.h"

namespace koru::core {

FrameOps DefaultFrameOps() {
  return FrameOps{
      RunFrame,
      sound::UpdateSound,
      PollInput,
      script::StepScript,
      script::RunSyncEvents,
      presentation::StepEffects,
      presentation::ComposeFrame,
      presentation::ClearMessagePage,
      sound::IsVoicePlaying,
      sound::IsSoundEffectPlaying,
      presentation::TrackQuickButtonHover,
      screens::RepeatBacklogScrollButton,
      screens::TickConfigInputLock,
      screens::StepViewScroll,
      screens::StepBattleMode,
      screens::StepStaffRoll,
  };
}

FrameOps& Ops() {
  static FrameOps ops = DefaultFrameOps();
  return ops;
}

namespace {

using script::gVarBankS;

bool ElapsedBeyondSlice() {
  return static_cast<int32_t>(platform::KitGetMilliseconds()) - gFrameStartTime > 12;
}

// Takes one from a counter of further records when it has any left. A negative
// count (a script may store one) is spent as none rather than run 2^32 times.
bool TakeOne(int32_t& counter) {
  if (counter <= 0) {
    counter = 0;
    return false;
  }
  --counter;
  return true;
}

void SteppingLoop() {
  for (;;) {
    const bool ended = Ops().stepScript(0);
    if (TakeOne(gForcedSteps)) {
      gYieldRequest = 0;
      continue;
    }
    if (TakeOne(gVarBankS[script::SysSlot::FrameBreaks])) {
      gYieldRequest = 0;
      continue;
    }
    if (gYieldRequest != 0) {
      gYieldRequest = 0;
      gForcedSteps = 0;
      return;
    }
    if (gBlockingEffect != 0) return;
    if (ended) return;
    if (ElapsedBeyondSlice()) return;
  }
}

void EndWait(bool clearPage) {
  if (clearPage) Ops().clearMessagePage();
  gScriptWait = kWaitNone;
}

void StepScene() {
  if (gSkipActive != 0) {
    if (gScriptWait == kWaitPageClick) {
      EndWait(true);
    } else if (gScriptWait == kWaitClick) {
      EndWait(false);
    }
  }
  switch (gScriptWait) {
    case kWaitNone:
      SteppingLoop();
      break;
    case kWaitPageClick:
    case kWaitClick:
      if (gTextState == 0 && gAutoLevel != 0 && gAutoWaitFrames != 0) {
        --gAutoWaitFrames;
        if (gAutoWaitFrames == 0 && Ops().isVoicePlaying()) gAutoWaitFrames = 1;
        if (gAutoWaitFrames == 0) EndWait(gScriptWait == kWaitPageClick);
      }
      break;
    case kWaitVoiceEnd:
      if (!Ops().isVoicePlaying()) EndWait(false);
      break;
    case kWaitSoundEffectEnd:
      if (!Ops().isSoundEffectPlaying()) EndWait(false);
      break;
    case kWaitVoiceAndSoundEffectEnd:
      if (!Ops().isVoicePlaying() && !Ops().isSoundEffectPlaying()) EndWait(false);
      break;
    case kWaitBgZoomEnd:
      if (gVarBankS[script::SysSlot::BgState + 2] == 0) EndWait(false);
      break;
    default:
      break;
  }
}

void StepGameMode() {
  switch (gGameMode) {
    case kModeScene:
      StepScene();
      Ops().runSyncEvents();
      Ops().stepEffects();
      break;
    case kModeChoice:
      Ops().stepEffects();
      break;
    case kModeBattle:
      Ops().stepEffects();
      Ops().stepBattleMode();
      break;
    case kModeGallery:
      Ops().stepViewScroll();
      break;
    case kModeStaffRoll:
      if (gRollMayStep != 0) Ops().stepScript(0);
      Ops().stepStaffRoll();
      break;
    default:  // stopped, click maps and the selection tree live on input alone
      break;
  }
}

// Everything but the draw; answers when the frame has been decided.
void AdvanceFrame() {
  if (Ops().pollInput()) return;
  if (gSleepMilliseconds != 0) {
    gSleepMilliseconds -= 16 + 16 * gLagFrames;
    if (gSleepMilliseconds < 0) gSleepMilliseconds = 0;
    return;
  }
  if (gBlockingEffect != 0 || gConfirmKind != 0) return;
  if (gSubScreen == kSubNone && gPreviousSubScreen != kSubNone) Ops().trackQuickButtonHover();
  gPreviousSubScreen = gSubScreen;
  switch (gSubScreen) {
    case kSubListBacklog:
      Ops().repeatBacklogScrollButton();
      return;
    case kSubConfig:
      Ops().tickConfigInputLock();
      return;
    case kSubNone:
    case kSubPicture:
      StepGameMode();
      return;
    default:  // the hidden window, the rewind backlog and the save screen freeze the game
      return;
  }
}

}  // namespace

void RunFrame() {
  Ops().updateSound();
  AdvanceFrame();
  Ops().composeFrame();
}

int StepFrameWithInput() {
  gFrameStartTime = static_cast<int32_t>(platform::KitGetMilliseconds());
  Ops().pollInput();
  Ops().updateSound();
  Ops().composeFrame();
  const int32_t elapsed = static_cast<int32_t>(platform::KitGetMilliseconds()) - gFrameStartTime;
  gLagFrames = elapsed < 16 ? 0 : elapsed / 16;
  if (gLagFrames > 8) gLagFrames = 0;
  platform::KitPresentScreen();
  return gLagFrames;
}

void ResetScene() {
  using namespace presentation;
  screens::CloseSystemMenu();
  SetTextWindowMode(0);
  switch (gSubScreen) {
    case kSubWindowHidden: gSubScreen = kSubNone; break;
    case kSubListBacklog: screens::CloseListBacklog(); break;
    case kSubRewindBacklog: screens::CloseRewindBacklog(); break;
    case kSubConfig: screens::CloseConfigScreen(1); break;
    case kSubSaveLoad: screens::CloseSaveLoadScreen(); break;
    default: break;  // the picture screen stays open
  }
  ClearBgZoomBases();
  if (gBgZoomSourceSoft >= 0) platform::KitDeleteSoftImage(gBgZoomSourceSoft);
  if (gBgZoomSourceGraph >= 0) platform::KitDeleteGraph(gBgZoomSourceGraph);
  if (gOverlayGraph >= 0) platform::KitDeleteGraph(gOverlayGraph);
  gBgZoomSourceSoft = gBgZoomSourceGraph = gOverlayGraph = -1;
  gOverlayPictureName.clear();
  StopEffect(-1);
  DeleteCharSlot(-1);
  gForcedSteps = 0;
  DeleteObject(-1);
  SetFacePicture("", -1);
  sound::StopVoice();
  sound::StopSoundEffect();
  sound::PlayBackgroundVoices("");
  sound::PlayBgm(0);
  sound::StopLoopSound(255);
  sound::StopMultiSounds();
  sound::gBackgroundVoiceName.clear();
  gChoiceCancelTarget = 0;
  gVarBankS[script::SysSlot::Negative] = 0;
  gVarBankS[script::SysSlot::ColourTone] = 0;
  gVarBankS[script::SysSlot::ForcedAuto] = 0;
  gVarBankS[script::SysSlot::MessageWindowShown] = 0;
  gVarBankS[script::SysSlot::WindowStyle] = -1;
  SetTextWindowMode(0);
  if (gVarBankS[script::SysSlot::PlayState] == 2) {
    screens::CloseView();
    gVarBankS[script::SysSlot::PlayState] = 0;
  }
  switch (gGameMode) {
    case kModeChoice: EndChoiceSelect(); gGameMode = kModeScene; break;
    case kModeClickMap: EndClickMap(); gGameMode = kModeScene; break;
    case kModeBattle: screens::EndBattle(); gGameMode = kModeScene; break;
    case kModeGallery: screens::CloseView(); gGameMode = kModeScene; break;
    case kModeStaffRoll: screens::AbortStaffRoll(); break;
    case kModeSelectionTree: screens::CloseSelectionTree(); break;
    default: break;
  }
  gScriptWait = kWaitNone;
  Ops().clearMessagePage();
}

void FlushPictureCaches() {
  presentation::LoadPictureCached("");
  sound::StopBackgroundVoices();
}

}  // namespace koru::core
