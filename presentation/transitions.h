// Screen transitions: the screen as it was is captured into a graph, the scene
// changes at once underneath, and for some frames the compositor draws the old
// screen over the new one, less and less of it: fades, rule wipes through a
// grey picture or a generated mask, strip wipes, an iris, timed cross-fades.
//
// Transition numbers (StartTransition):
//   -1 nothing; 0 no transition, the interpreter runs one more record at once;
//   4 no transition, the interpreter's stepping ends for this frame;
//   1-3 fade fast, medium, slow; 5-7 rule wipe with a soft edge, 8-10 with a
//   hard edge (fast, medium, slow), through the rule picture set by MASK or
//   MFADE; 11-14 strip wipes (columns left to right, rows top to bottom,
//   columns right to left, rows bottom to top); 15, 16 soft wipes through masks
//   0 and 1; 17, 18 iris opening and closing; 19-24 soft wipes through masks 2,
//   3, 5, 8, 9 and 7; 128-255 a cross-fade of (number - 127) x 100 ms.
//   Every other number (25-127 among them) is no transition at all: no frame
//   step would ever end it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::presentation {

struct Transition {
  int32_t type = 0;      // 0 none
  int32_t progress = 0;  // meaning per type (see StepTransition)
  int32_t duration = 0;  // milliseconds, types 126 and 127
};
inline Transition gTransition;
// The captured old screen, game-screen size; -1 none.
inline int32_t gTransitionOldScreen = -1;
// The rule picture of MASK and MFADE and its rule graph; they stay for later
// rule wipes.
inline std::string gMaskPictureName;
inline int32_t gRuleSoftImage = -1;
inline int32_t gRuleGraph = -1;
// The generated mask (screen size; each pixel grey: blue = green = red = the
// mask value, alpha 255) and its rule graph, for types 15, 16 and 19-24.
inline int32_t gMaskSoftImage = -1;
inline int32_t gMaskGraph = -1;

void StartTransition(int number);
// MFADE: the wipe through rule picture `name` over `duration` milliseconds.
// A duration of 0 or less ends on the next frame without drawing.
void StartMaskPictureTransition(int duration, const std::string& name);
// MASK: the rule picture for later rule wipes; the empty name frees it.
void SetMaskPicture(const std::string& name);
// Runs whole frames (sound, compositor, present) until the blocking effect
// is over; no input is read, so no click cuts it.
void WaitTransitionEnd();

// The transition step of the compositor: advances the running transition by
// one frame and draws the old screen over what is drawn so far.
void StepTransition();
// Ends the running transition: type 0, no blocking effect, the old screen and
// the generated mask deleted, SysSlot::RuleWipeSpeed 0.
void EndTransition();

// Generated masks (MAKE_MASK), W x H the game screen, values
//   0 interlaced rows: even rows ramp up from the top, odd rows from the bottom
//   1 the same on columns; 2 noise; 3, 4, 5 random blocks of 4, 16, 64 pixels
//   6 a ramp rising from the bottom row to the top; 7 a random value per row
//   8 diagonal cells of 40 pixels; 9 a left-to-right sweep in stripes of
//   W / 255 pixels (at least 1). Other types leave the mask at 0.
// Masks 2-5 and 7 draw from the run-time random generator.
void MakeTransitionMask(int type);
// Fill a rectangle (corners in either order, clipped) and draw a horizontal or
// vertical line (others draw nothing) into the mask; the far corner is
// exclusive.
void FillMaskRect(int x1, int y1, int x2, int value, int y2);
void DrawMaskLine(int x1, int y1, int x2, int value, int y2);
// The mask value at (x, y); -1 outside or without a mask.
int MaskValueAt(int x, int y);

KORU_FRESH_STATE(Transitions, gTransition, gTransitionOldScreen, gMaskPictureName, gRuleSoftImage, gRuleGraph,
    gMaskSoftImage, gMaskGraph);

}  // namespace koru::presentation
