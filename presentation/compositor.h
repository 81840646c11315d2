// Draws the whole game screen once per frame into the back buffer: a movie or
// picture sequence alone, or the scene's layers, the message window, choices,
// the system screens and panels, then the running transition over all of it
// and the letterbox bars. It also steps the screen shake, the message window's
// fade and the transition once per call, so they advance in every frame that
// composes, blocking waits included.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Screen shake offsets of this frame: [0], [1] background only (x, y); [2], [3]
// applied to the background, overlay, objects and sprites.
inline int32_t gShakeOffsets[4] = {};

// The screen shake: mode 0 off, 1 horizontal, 2 vertical, 3 both at random,
// 4 the background alone at random without decay; `remaining` falls by one
// every third frame and the offset decays with remaining / divisor.
struct Shake {
  int32_t mode = 0;
  int32_t amplitude = 0;
  int32_t remaining = 0;
  int32_t frameCounter = 0;
  int32_t divisor = 0;
};
inline Shake gShake;

// The soft image of the last screen capture (-1 none).
inline int32_t gScreenCapture = -1;

// Click-wait icon animation: the frame counter and the frames it has lasted.
inline int32_t gClickWaitFrame = 0;
inline int32_t gClickWaitTicks = 0;

void ComposeFrame();
// The shake step, first step of the scene drawing.
void UpdateScreenShake();
void DrawClickWaitIcon();
// Replaces gScreenCapture by a copy of the game-screen rectangle of the back
// buffer; answers the kit copy's result.
int CaptureScreenToSoftImage();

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

}  // namespace koru::presentation
