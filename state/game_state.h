// The game's modes, waits and frame counters that the frame loop and the
// dispatcher decide by, shared by every subsystem.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::state {

enum GameMode : int32_t {
  kModeStopped = 0,
  kModeScene = 1,
  kModeChoice = 2,
  kModeClickMap = 3,
  kModeBattle = 4,
  kModeGallery = 5,
  kModeStaffRoll = 7,
  kModeSelectionTree = 9,
};

enum SubScreen : int32_t {
  kSubNone = 0,
  kSubWindowHidden = 1,
  kSubListBacklog = 2,
  kSubRewindBacklog = 3,
  kSubConfig = 4,
  kSubSaveLoad = 5,
  kSubPicture = 7,
};

enum ScriptWait : int32_t {
  kWaitNone = 0,
  kWaitPageClick = 1,
  kWaitClick = 2,
  kWaitVoiceEnd = 3,
  kWaitSoundEffectEnd = 4,
  kWaitVoiceAndSoundEffectEnd = 5,
  kWaitBgZoomEnd = 7,
};

enum BlockingEffect : int32_t {
  kEffectNone = 0,
  kEffectEffect = 1,
  kEffectTransition = 2,
  kEffectSpriteTransition = 3,
};

// Program and frame loop.
inline int32_t gQuitRequested = 0;
inline int32_t gFrameStartTime = 0;
inline int32_t gFrameCounter = 0;
inline int32_t gLagFrames = 0;
inline int32_t gRefreshRate = 60;
inline int32_t gPacingMode = 2;
inline double gWindowScale = 1.0;
inline int32_t gScreenMode = 0;

// Scene resets so far (ResetScene: a load, a return to the title...). A
// blocking animation that sees the count move stops where it is, so that it
// does not write over the scene put in its place.
inline int32_t gSceneResets = 0;

// Dispatcher.
inline int32_t gGameMode = kModeStopped;
inline int32_t gSubScreen = kSubNone;
inline int32_t gPreviousSubScreen = kSubNone;
inline int32_t gScriptWait = kWaitNone;
inline int32_t gBlockingEffect = kEffectNone;
inline int32_t gConfirmKind = 0;
inline int32_t gSleepMilliseconds = 0;
inline int32_t gForcedSteps = 0;
inline int32_t gYieldRequest = 0;
inline int32_t gSkipActive = 0;
// The user's skip request (skip may pause at unread text and resume), and skip held with Ctrl.
inline int32_t gSkipRequested = 0;
inline int32_t gCtrlSkipActive = 0;
inline int32_t gAutoLevel = 0;
inline int32_t gAutoWaitFrames = 0;
inline int32_t gTextState = 0;
inline int32_t gRollMayStep = 0;
// 1 from the end of a load until the interpreter completes its next record.
inline int32_t gLoadJustFinished = 0;
// 1 while a saved game is being loaded.
inline int32_t gLoadInProgress = 0;
// The title mode scripts set (0 in a game, 1 the title, 3 the extras).
inline int32_t gTitleMode = 0;

KORU_FRESH_STATE(GameState, gQuitRequested, gFrameStartTime, gFrameCounter, gLagFrames, gRefreshRate, gPacingMode,
    gWindowScale, gScreenMode, gGameMode, gSubScreen, gPreviousSubScreen, gScriptWait, gBlockingEffect, gConfirmKind,
    gSleepMilliseconds, gForcedSteps, gYieldRequest, gSkipActive, gSkipRequested, gCtrlSkipActive, gAutoLevel,
    gAutoWaitFrames, gTextState, gRollMayStep, gLoadJustFinished, gLoadInProgress, gTitleMode, gSceneResets);

}  // namespace koru::state
