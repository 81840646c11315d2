// The configuration screen: the editor of the 100 user settings (the G bank)
// laid out by pictures. A base picture, a selection picture from which every
// chosen button, slider bar and highlight is cut, a slider knob, an optional
// highlight picture, up to ten hover pictures, an optional second page for the
// voice entries and a sample of the message window. Which items exist and
// where they lie comes from the ConfigItem table (state/config_record.h); the
// screen gives each item number its meaning. Settings change live; OK keeps
// them, cancel puts back the copy taken at opening.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"

namespace koru::screens {

inline constexpr int kConfigHoverPictures = 10;
inline constexpr int kConfigSettings = 100;
// Frames of input ignored after the display mode changed.
inline constexpr int kConfigInputLockFrames = 10;
// A slider's arrows step by this much.
inline constexpr int kConfigArrowStep = 16;

// Parts of a hovered slider.
enum ConfigSliderPart : int32_t { kSliderBody = 0, kSliderLeftArrow = 1, kSliderRightArrow = 2 };

struct ConfigScreenState {
  // "sys_cfg1" or on page 2 "sys_pv1".
  int32_t baseSoft = -1, baseGraph = -1;
  // "sys_cfg2" / "sys_pv2".
  int32_t selectionSoft = -1, selectionGraph = -1;
  // "sys_cfg3".
  int32_t knobSoft = -1, knobGraph = -1;
  // "sys_cfg4" / "sys_pv4", optional.
  int32_t highlightSoft = -1, highlightGraph = -1;
  // "sys_cfg_sample", optional.
  int32_t sampleSoft = -1, sampleGraph = -1;
  // "CFG_OM1" to "CFG_OM10", each optional.
  std::array<int32_t, kConfigHoverPictures> hoverSofts = platform::NoHandles<kConfigHoverPictures>();
  std::array<int32_t, kConfigHoverPictures> hoverGraphs = platform::NoHandles<kConfigHoverPictures>();
  int32_t knobWidth = 0;
  int32_t hovered = 0;  // item + 1; 0 none
  int32_t hoveredPart = kSliderBody;
  int32_t inputLock = 0;
  bool dragging = false;
  bool page2 = false;
  // G0-G99 and the display mode as they were at opening.
  int32_t savedSettings[kConfigSettings] = {};
  int32_t savedScreenMode = 0;
};
inline ConfigScreenState gConfigScreen;

// arg 0 fades in through a screen transition; the quick button passes 1.
void OpenConfigScreen(int arg);
// Closes the screen; `cancel` 1 restores the settings it changed.
void CloseConfigScreen(int cancel);
void DrawConfigScreen();
// Mouse moves: the hovered item, and the slider under the mouse while dragging.
void TrackConfigHover();
// bit 0 left, bit 1 right.
void HandleConfigClick(int buttons);
void HandleConfigRelease();
// Counts down the input lock, once per frame.
void TickConfigInputLock();
// Makes the graphs again from the soft images (at opening, a page switch and
// after the graphics device was lost); an open font chooser is dropped.
void RebuildConfigGraphs();
// The defaults button.
void RestoreDefaultSettings();

// Item drawing, in game-screen coordinates plus the draw origin.
void DrawConfigItemSelected(int item);
void DrawConfigItemHover(int item);
void DrawConfigSlider(int item, int value);
void DrawConfigSample();
// 0-255 for the slider `item` from the mouse, or `current` stepped by a hovered arrow.
int ConfigSliderValue(int item, int current);

// The message speed follows the text-speed setting through the running game's
// own rule, which it hands in at start-up.
void SetTextSpeedApplier(void (*apply)());

KORU_FRESH_STATE(ConfigScreen, gConfigScreen);

}  // namespace koru::screens
