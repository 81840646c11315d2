// The staff roll: the script's text lines rise from below the screen over two
// pictures that cross-fade behind them, one line each time the roll asks the
// script for the next record (gRollMayStep), and everything fades to black at
// the end before the game returns to its scene.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"

namespace koru::screens {

inline constexpr int kRollSlots = 100;
// A line height the script gives as 0 or less.
inline constexpr int kRollDefaultLineHeight = 40;
// Where a new line starts, whatever the screen height.
inline constexpr int kRollLineStartY = 600;
// The clock's advance per step, in tenths of a millisecond (one 60 Hz frame).
inline constexpr int kRollStepClock = 166;
inline constexpr int kRollFastSteps = 30;
inline constexpr int kRollEndFrames = 256;

inline int32_t gRollCentreX = 0;
// Time between line requests, in tenths of a millisecond.
inline int32_t gRollInterval = 0;
inline int32_t gRollLineHeight = kRollDefaultLineHeight;
// Slots in use (a ring): screen height / line height + 10, at most kRollSlots.
inline int32_t gRollSlotCount = 0;
inline int32_t gRollNextSlot = 0;
// A rising line has its picture and graph; after the end began a line keeps
// only its graph and stays where it is.
inline std::array<int32_t, kRollSlots> gRollLineImages = platform::NoHandles<kRollSlots>();
inline std::array<int32_t, kRollSlots> gRollLineGraphs = platform::NoHandles<kRollSlots>();
inline std::array<int32_t, kRollSlots> gRollLineX{};
inline std::array<int32_t, kRollSlots> gRollLineY{};
inline std::array<int32_t, kRollSlots> gRollLineAlpha{};
// Tenths of a millisecond since the last line request.
inline int32_t gRollClock = 0;
// The two pictures of the cross-fade; the picture cache owns their soft images.
inline std::array<int32_t, 2> gRollPictureImages = platform::NoHandles<2>();
inline std::array<int32_t, 2> gRollPictureGraphs = platform::NoHandles<2>();
inline std::array<int32_t, 2> gRollPictureAlpha{};
// The picture fading in (0 or 1).
inline int32_t gRollCurrentPicture = 0;
inline int32_t gRollFastForward = 0;
// 0 running; from 1 on, frames of the final fade.
inline int32_t gRollEnding = 0;
inline int32_t gRollFrozen = 0;

// ROLLMODE with a non-zero first operand: lines centred on centreX, one asked
// for every intervalMs milliseconds, lineHeight pixels apart.
void StartStaffRoll(int centreX, int intervalMs, int lineHeight);
// ROLLMODE 0: the lines stop where they are and everything fades to black.
void EndStaffRoll();

// The staff roll's picture, shown by a background command while the roll runs.
void ShowStaffRollPicture(const std::string& name);
// The rising lines' and the pictures' graphs made again from their soft
// images (after the graphs were lost).
void RebuildStaffRollGraphs();

// A text line of the script while the roll runs: a new line of the roll (the
// empty text a blank line).
void AddStaffRollLine(const std::string& text);
// SLEEP while the roll runs: the lines stop rising until the roll starts again.
void FreezeStaffRoll();
// Once per frame in staff-roll mode.
void StepStaffRoll();
// A reset while the roll runs ends it at once.
void AbortStaffRoll();

void DrawStaffRoll();

// Any click hurries the roll once the game has been cleared.
void HandleStaffRollClick(int buttons);

KORU_FRESH_STATE(StaffRoll, gRollCentreX, gRollInterval, gRollLineHeight, gRollSlotCount, gRollNextSlot,
    gRollLineImages, gRollLineGraphs, gRollLineX, gRollLineY, gRollLineAlpha, gRollClock, gRollPictureImages,
    gRollPictureGraphs, gRollPictureAlpha, gRollCurrentPicture, gRollFastForward, gRollEnding, gRollFrozen);

}  // namespace koru::screens
