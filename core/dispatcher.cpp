#include "core/dispatcher.h"

#include "core/compositor.h"
#include "core/input.h"
#include "core/interpreter.h"
#include "platform/fresh_state.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/termination.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/frame_runner.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "presentation/sync_firing.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/quick_saves.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core {

FrameOps DefaultFrameOps() {
  return FrameOps{
      RunFrame,
      sound::UpdateSound,
      PollInput,
      core::StepScript,
      presentation::RunSyncEvents,
      presentation::StepEffects,
      core::ComposeFrame,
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
KORU_FRESH_STATE(FrameOps, Ops());

namespace {

using state::gVarBankS;

bool ElapsedBeyondSlice() {
  return platform::MillisecondsSince(state::gFrameStartTime) > 12;
}

// The window was closed or a termination signal came: the frame ends at once,
// so that the loop's message pump ends the program. The slice alone is not
// enough: forced steps do not look at the clock, and the headless clock moves
// only with presents, which a move made while the program ends no longer makes.
bool ProgramEnding() { return state::gQuitRequested != 0 || platform::TerminationRequested(); }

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
    if (ProgramEnding()) return;
    if (TakeOne(state::gForcedSteps)) {
      state::gYieldRequest = 0;
      continue;
    }
    if (TakeOne(gVarBankS[state::SysSlot::FrameBreaks])) {
      state::gYieldRequest = 0;
      continue;
    }
    if (state::gYieldRequest != 0) {
      state::gYieldRequest = 0;
      state::gForcedSteps = 0;
      return;
    }
    if (state::gBlockingEffect != 0) return;
    if (ended) return;
    if (ElapsedBeyondSlice()) return;
  }
}

void EndWait(bool clearPage) {
  if (clearPage) Ops().clearMessagePage();
  state::gScriptWait = state::kWaitNone;
}

void StepScene() {
  if (state::gSkipActive != 0) {
    if (state::gScriptWait == state::kWaitPageClick) {
      EndWait(true);
    } else if (state::gScriptWait == state::kWaitClick) {
      EndWait(false);
    }
  }
  switch (state::gScriptWait) {
    case state::kWaitNone:
      SteppingLoop();
      break;
    case state::kWaitPageClick:
    case state::kWaitClick:
      if (state::gTextState == 0 && state::gAutoLevel != 0 && state::gAutoWaitFrames != 0) {
        --state::gAutoWaitFrames;
        if (state::gAutoWaitFrames == 0 && Ops().isVoicePlaying()) state::gAutoWaitFrames = 1;
        if (state::gAutoWaitFrames == 0) EndWait(state::gScriptWait == state::kWaitPageClick);
      }
      break;
    case state::kWaitVoiceEnd:
      if (!Ops().isVoicePlaying()) EndWait(false);
      break;
    case state::kWaitSoundEffectEnd:
      if (!Ops().isSoundEffectPlaying()) EndWait(false);
      break;
    case state::kWaitVoiceAndSoundEffectEnd:
      if (!Ops().isVoicePlaying() && !Ops().isSoundEffectPlaying()) EndWait(false);
      break;
    case state::kWaitBgZoomEnd:
      if (gVarBankS[state::SysSlot::BgState + 2] == 0) EndWait(false);
      break;
    default:
      break;
  }
}

void StepGameMode() {
  switch (state::gGameMode) {
    case state::kModeScene:
      StepScene();
      Ops().runSyncEvents();
      Ops().stepEffects();
      break;
    case state::kModeChoice:
      Ops().stepEffects();
      break;
    case state::kModeBattle:
      Ops().stepEffects();
      Ops().stepBattleMode();
      break;
    case state::kModeGallery:
      Ops().stepViewScroll();
      break;
    case state::kModeStaffRoll:
      if (state::gRollMayStep != 0) Ops().stepScript(0);
      Ops().stepStaffRoll();
      break;
    default:  // stopped, click maps and the selection tree live on input alone
      break;
  }
}

// Everything but the draw; answers when the frame has been decided.
void AdvanceFrame() {
  if (Ops().pollInput()) return;
  if (state::gSleepMilliseconds != 0) {
    state::gSleepMilliseconds -= 16 + 16 * state::gLagFrames;
    if (state::gSleepMilliseconds < 0) state::gSleepMilliseconds = 0;
    return;
  }
  if (state::gBlockingEffect != 0 || state::gConfirmKind != 0) return;
  if (state::gSubScreen == state::kSubNone && state::gPreviousSubScreen != state::kSubNone) Ops().trackQuickButtonHover();
  state::gPreviousSubScreen = state::gSubScreen;
  switch (state::gSubScreen) {
    case state::kSubListBacklog:
      Ops().repeatBacklogScrollButton();
      return;
    case state::kSubConfig:
      Ops().tickConfigInputLock();
      return;
    case state::kSubNone:
    case state::kSubPicture:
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

namespace {

// The window's messages, so that what the player does reaches the next poll.
// False once the window was closed or a signal asked the program to end: it
// then ends after the frame it stands in.
bool PumpWindowMessages() {
  if (platform::KitPumpMessages() != -1) return true;
  state::gQuitRequested = 1;
  return false;
}

}  // namespace

int StepFrameWithInput() {
  state::gFrameStartTime = static_cast<int32_t>(platform::KitGetMilliseconds());
  if (!PumpWindowMessages()) return presentation::kWindowClosed;
  Ops().pollInput();
  Ops().updateSound();
  Ops().composeFrame();
  const int32_t elapsed = platform::MillisecondsSince(state::gFrameStartTime);
  state::gLagFrames = elapsed < 16 ? 0 : elapsed / 16;
  if (state::gLagFrames > 8) state::gLagFrames = 0;
  platform::KitPresentScreen();
  presentation::WaitOutRefresh(state::gFrameStartTime);
  return state::gLagFrames;
}

bool RunFrameWithoutInput() {
  const int32_t passStart = static_cast<int32_t>(platform::KitGetMilliseconds());
  if (!PumpWindowMessages()) return false;
  Ops().updateSound();
  Ops().composeFrame();
  platform::KitPresentScreen();
  presentation::WaitOutRefresh(passStart);
  ++state::gFrameCounter;
  return true;
}

bool PumpMessagesAndSound() {
  if (!PumpWindowMessages()) return false;
  Ops().updateSound();
  return true;
}

void InstallFrameRunner() {
  presentation::SetFrameRunner({StepFrameWithInput, RunFrameWithoutInput, PumpMessagesAndSound});
  presentation::SetAutoSaveWriter(screens::WriteAutoSave);
}

}  // namespace koru::core
