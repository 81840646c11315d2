// A plain scene frame for compositor and transition tests: a fresh headless
// kit whose back buffer is the w x h game screen, scene mode, nothing open,
// nothing running.
#pragma once

#include "core/config_record.h"
#include "core/display_mode.h"
#include "core/game_state.h"
#include "platform/kit_window.h"
#include "presentation/choices.h"
#include "presentation/compositor.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/system_menu.h"
#include "script/movies.h"
#include "script/sys_slots.h"
#include "script/variables.h"
#include "support/headless.h"

namespace koru::test {

// Resets the headless kit to w x h and puts the shared globals of core, presentation, screens and
// script back to a plain scene, so that each compositor or transition test starts from the same
// frame. The screen and display sizes both take w and h, with a zero draw origin and no letterbox
// bars. Modes, waits, config, shake, fades, movie and window slots are cleared. The running
// transition is ended before its record is replaced and the compose steps are restored. The
// backend is returned for the test to drive.
inline platform::HeadlessBackend& FreshSceneFrame(int w, int h) {
  using namespace presentation;
  platform::HeadlessBackend& backend = FreshHeadlessKit(w, h);
  core::gScreenWidth = core::gDisplayWidth = w;
  core::gScreenHeight = core::gDisplayHeight = h;
  core::gDrawOriginX = core::gDrawOriginY = 0;
  core::gLetterboxBars = 0;
  core::gGameMode = core::kModeScene;
  core::gSubScreen = core::kSubNone;
  core::gConfirmKind = 0;
  core::gScriptWait = core::kWaitNone;
  core::gSkipActive = core::gTextState = core::gLagFrames = 0;
  core::gBlockingEffect = core::kEffectNone;
  core::gForcedSteps = core::gYieldRequest = 0;
  core::gConfig = core::ConfigRecord{};
  screens::gSystemMenuMode = 0;
  gClickMapOverScene = 0;
  gShake = Shake{};
  gWindowFade = WindowFade{};
  gClickWaitFrame = gClickWaitTicks = 0;
  gFaceState = 0;
  gNamePlateState = 0;
  script::gMovieMode = 0;
  script::gMovieEnded = 0;
  script::gMovieGraph = -1;
  script::gFrameAnim = script::FrameAnim{};
  using script::gVarBankG;
  using script::gVarBankS;
  // Clears fourteen consecutive system slots, counting from TextWindow.
  for (int i = 0; i < 14; ++i) gVarBankS[script::SysSlot::TextWindow + i] = 0;
  gVarBankS[script::SysSlot::MessageWindowShown] = 0;
  gVarBankS[script::SysSlot::WindowStyle] = 0;
  gVarBankS[script::SysSlot::FullEffectsWhenSkipping] = 0;
  gVarBankS[script::SysSlot::RuleWipeSpeed] = 0;
  gVarBankG[script::SettingSlot::FastEffects] = 0;
  // Ends any transition left by an earlier test before its record is replaced with a fresh one on
  // the next line.
  EndTransition();
  gTransition = Transition{};
  // Steps() is assigned through the reference it returns, so steps a test replaced do not carry
  // into the next test.
  Steps() = DefaultComposeSteps();
  return backend;
}

}  // namespace koru::test
