// The game's system texts and the finer layout of its configuration screen,
// from two definition entries of the script archive: "_sys_mes" (the texts of
// the confirmation panel) and "_system" (speed buttons, the voice entries, the
// extended volume page, quick-button and backlog styles, characters drawn from
// pictures). core/definition_reader.h reads both once at start.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "state/config_record.h"

namespace koru::state {

inline constexpr int kMaxSpeedButtons = 5;
inline constexpr int kVoiceFilterEntries = 32;
inline constexpr int kExtendedSliders = 10;
inline constexpr int kVolumeTestButtons = 5;

// A size and the offsets of controls from the entry or slider they belong to.
struct DefinitionControl {
  int32_t width = 0;
  int32_t height = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t dx2 = 0;  // the second mute button of a voice entry
  int32_t dy2 = 0;
};

// What "_system" sets besides the ConfigItem table and the sound globals
// (sound/volumes.h: the slider of each volume type, the slider defaults, the
// voice entries' names and positions, the filter match mode).
struct SystemDefinitions {
  int32_t sliderBarStep = 0;     // 0 knob sliders, else bars in multiples of the step
  int32_t sampleWindowType = 0;  // the configuration screen's window sample
  ConfigRect saveDeleteRect;
  int32_t textSpeedCount = 0;
  int32_t textSpeedValues[kMaxSpeedButtons] = {};
  int32_t autoSpeedCount = 0;
  int32_t autoSpeedValues[kMaxSpeedButtons] = {};
  int32_t quickButtonType = 0;  // 1 toggle-style quick buttons, 0 hover pictures
  int32_t quickButtonOnOffsetX = 0;
  int32_t quickButtonOnOffsetY = 0;
  int32_t backlogFillColour[4] = {};  // r, g, b, a
  int32_t backlogButtonType = 0;
  ConfigRect backlogExitRect;
  DefinitionControl filterButton;  // the two mute buttons of a voice entry
  DefinitionControl filterVolume;  // its volume slider
  DefinitionControl filterTest;    // its test button
  int32_t filterReverse = 0;
  DefinitionControl volumeBarSize;
  DefinitionControl volumeMuteSize;
  DefinitionControl volumeStepButtonSize;
  int32_t volumePlusX = 0, volumePlusY = 0, volumeMinusX = 0, volumeMinusY = 0;
  int32_t volumeBarX[kExtendedSliders] = {};
  int32_t volumeBarY[kExtendedSliders] = {};
  int32_t volumeMuteX[kExtendedSliders] = {};
  int32_t volumeMuteY[kExtendedSliders] = {};
  int32_t volumeMute2X[kExtendedSliders] = {};
  int32_t volumeMute2Y[kExtendedSliders] = {};
  int32_t volumeMuteWidth[kExtendedSliders] = {};
  int32_t volumeMuteHeight[kExtendedSliders] = {};
  DefinitionControl volumeTestSize;
  int32_t volumeTestX[kVolumeTestButtons] = {};
  int32_t volumeTestY[kVolumeTestButtons] = {};
};
inline SystemDefinitions gSystemDefs;

// Per voice entry: 0, or the entry whose setting it follows (an entry without controls).
inline int32_t gVoiceFilterLinks[kVoiceFilterEntries] = {};
// Sounds of the five volume test buttons: voice, effect, loop effect, system, background voice.
inline std::string gVolTestSoundNames[kVolumeTestButtons];

// The confirmation panel's texts (Shift-JIS) and the placement of a panel
// message that is a picture (x offset, y offset, centring flag).
inline std::string gConfirmExitText;
inline std::string gConfirmEndReplayText;
inline std::string gConfirmTitleText;
inline std::string gConfirmLoadText;
inline std::string gConfirmSavedText;
inline std::string gConfirmQuickLoadText;
inline std::string gConfirmQuickSaveText;
inline std::string gConfirmDeleteText;
inline std::string gConfirmOvercopyText;
inline std::string gConfirmOversaveText;
inline std::string gConfirmChangeNameText;
inline std::string gConfirmCantSaveText;
// Told when a save did not reach its slot, or a copy, move or deletion on the
// save screen failed.
inline std::string gConfirmSaveFailedText;
// Told when the quick load finds no quick save that loads.
inline std::string gConfirmNoQuickSaveText;
// Told when full screen was asked for and could not be entered (no display mode suits the game).
inline std::string gConfirmNoFullScreenText;
inline int32_t gConfirmImageLayout[3] = {};

KORU_FRESH_STATE(SystemDefinitions, gSystemDefs, gVoiceFilterLinks, gVolTestSoundNames, gConfirmExitText,
    gConfirmEndReplayText, gConfirmTitleText, gConfirmLoadText, gConfirmSavedText, gConfirmQuickLoadText,
    gConfirmQuickSaveText, gConfirmDeleteText, gConfirmOvercopyText, gConfirmOversaveText, gConfirmChangeNameText,
    gConfirmCantSaveText, gConfirmSaveFailedText, gConfirmNoQuickSaveText, gConfirmNoFullScreenText,
    gConfirmImageLayout);

}  // namespace koru::state
