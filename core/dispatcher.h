// One frame of the game: sound tick, input, what may advance, and the draw.
#pragma once

namespace koru::core {

void RunFrame();
// The frame step that blocking animations run in their own loop: the window's
// messages, input, sound, compositor and present. Answers gLagFrames, or
// presentation::kWindowClosed once the window was closed or a signal came
// (gQuitRequested is then set).
int StepFrameWithInput();
// The window's messages, sound, compositor and present with no input read (the
// transition wait); false, with gQuitRequested set, once the window was closed.
bool RunFrameWithoutInput();
// The window's messages and the sound with nothing drawn (the scroll draws its
// own frames); false, with gQuitRequested set, once the window was closed.
bool PumpMessagesAndSound();
// Hands StepFrameWithInput, RunFrameWithoutInput and PumpMessagesAndSound to the blocking
// animations and waits of the lower floors, and the automatic save to the
// choices; done before the first frame.
void InstallFrameRunner();

// The operations a frame calls. They are the engine's own by default; tests put
// recording fakes in their place.
struct FrameOps {
  void (*runFrame)();
  void (*updateSound)();
  bool (*pollInput)();
  bool (*stepScript)(int slot);
  void (*runSyncEvents)();
  void (*stepEffects)();
  void (*composeFrame)();
  void (*clearMessagePage)();
  bool (*isVoicePlaying)();
  bool (*isSoundEffectPlaying)();
  void (*trackQuickButtonHover)();
  void (*repeatBacklogScrollButton)();
  void (*tickConfigInputLock)();
  void (*stepViewScroll)();
  void (*stepBattleMode)();
  void (*stepStaffRoll)();
};
FrameOps& Ops();
FrameOps DefaultFrameOps();

}  // namespace koru::core
