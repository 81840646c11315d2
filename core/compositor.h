// Draws the whole game screen once per frame into the back buffer: a movie or
// picture sequence alone, or the scene's layers, the message window, choices,
// the system screens and panels, then the running transition over all of it
// and the letterbox bars. It also steps the screen shake, the message window's
// fade and the transition once per call, so they advance in every frame that
// composes, blocking waits included.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "screens/graphics_restore.h"

namespace koru::core {

// The 1 x 1 graph drawn first each frame (the graphics rebuild makes it).
using screens::gProbeGraph;

// Click-wait icon animation: the frame counter and the frames it has lasted.
inline int32_t gClickWaitFrame = 0;
inline int32_t gClickWaitTicks = 0;

void ComposeFrame();
void DrawClickWaitIcon();

// The layer and screen steps the compositor calls, in the engine by default;
// tests put recorders in to check the order.
struct ComposeSteps {
  void (*drawBackgroundLayer)();
  void (*drawOverlayAtLayer)(int key);
  void (*drawObjectsAtLayer)(int key);
  void (*drawEffectLayer)(int layer);
  void (*drawCharacterSprites)();
  void (*drawMessageCells)(int alpha);
  void (*drawQuickButtons)(int offsetY);
  void (*drawGameWindowHook)();
  void (*drawChoices)();
  void (*drawClickMap)();
  void (*updateAndDrawBattle)();
  void (*drawViewScreen)();
  void (*drawStaffRoll)();
  void (*drawSelectionTree)();
  void (*drawListBacklog)();
  void (*drawConfigScreen)();
  void (*drawSaveLoadScreen)();
  void (*drawConfirmPanel)();
  void (*drawSystemMenu)();
  void (*setScreenMode)(int mode);
  void (*updateWindowMenuState)(int type);
};
ComposeSteps& Steps();
ComposeSteps DefaultComposeSteps();

KORU_FRESH_STATE(Compositor, gClickWaitFrame, gClickWaitTicks);

}  // namespace koru::core
