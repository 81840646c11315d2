// A plain scene frame for compositor and transition tests: a fresh headless
// kit whose back buffer is the w x h game screen, scene mode, nothing open,
// nothing running.
#pragma once

#include "core/compositor.h"
#include "platform/kit_window.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/objects.h"
#include "presentation/screen_shake.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::test {

// Resets each global the compositor and transitions read to a plain scene frame, so a test starts
// the same whatever earlier tests wrote; the kit is rebuilt first, at w x h.
inline platform::HeadlessBackend& FreshSceneFrame(int w, int h) {
  using namespace presentation;
  platform::HeadlessBackend& backend = FreshHeadlessKit(w, h);
  // Screen and display both w x h, origin (0, 0), no bars: the game screen fills the back buffer.
  state::gScreenWidth = state::gDisplayWidth = w;
  state::gScreenHeight = state::gDisplayHeight = h;
  state::gDrawOriginX = state::gDrawOriginY = 0;
  state::gLetterboxBars = 0;
  state::gGameMode = state::kModeScene;
  state::gSubScreen = state::kSubNone;
  state::gConfirmKind = 0;
  state::gScriptWait = state::kWaitNone;
  state::gSkipActive = state::gTextState = state::gLagFrames = 0;
  state::gBlockingEffect = state::kEffectNone;
  state::gForcedSteps = state::gYieldRequest = 0;
  state::gConfig = state::ConfigRecord{};
  screens::gSystemMenuMode = 0;
  gClickMapOverScene = 0;
  gShake = Shake{};
  gWindowFade = WindowFade{};
  core::gClickWaitFrame = core::gClickWaitTicks = 0;
  gFaceState = 0;
  gNamePlateState = 0;
  presentation::gMovieMode = 0;
  presentation::gMovieEnded = 0;
  // -1 is the no-movie handle, the same value the compositor leaves after releasing a movie.
  presentation::gMovieGraph = -1;
  presentation::gFrameAnim = presentation::FrameAnim{};
  using state::gVarBankG;
  using state::gVarBankS;
  // Fourteen text-window slots, TextWindow + 0 through + 13, the range the compositor tests
  // address.
  for (int i = 0; i < 14; ++i) gVarBankS[state::SysSlot::TextWindow + i] = 0;
  gVarBankS[state::SysSlot::MessageWindowShown] = 0;
  gVarBankS[state::SysSlot::WindowStyle] = 0;
  gVarBankS[state::SysSlot::FullEffectsWhenSkipping] = 0;
  gVarBankS[state::SysSlot::RuleWipeSpeed] = 0;
  gVarBankG[state::SettingSlot::FastEffects] = 0;
  // Ends any transition a previous test left running before the record is replaced by a default
  // one.
  EndTransition();
  gTransition = Transition{};
  // Default steps; a test that records steps must install its own after this call.
  core::Steps() = core::DefaultComposeSteps();
  return backend;
}

}  // namespace koru::test
