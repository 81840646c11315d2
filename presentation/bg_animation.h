// Moving the background beyond the zoom view: SCROLL pans over a picture
// larger than the screen in a blocking loop of its own and leaves the end view
// as the background; BG_ANIM plays a numbered sequence of JPEG frames as the
// background at about 30 frames a second, looping, while the scene goes on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::presentation {

struct BgAnim {
  int32_t graph = -1;     // the frame shown
  int32_t frame = 0;      // index of the frame shown, from 0
  int32_t startTime = 0;  // milliseconds when frame 0 was shown
  // Width of the frame numbers, 1 to 5: the animation's own, so that a
  // full-screen sequence started meanwhile cannot change it.
  int32_t digits = 1;
};
inline BgAnim gBgAnim;
// Base name of the running animation; empty: none.
inline std::string gBgAnimName;
// BG_ANIM's loop operand, as the command gave it.
inline int32_t gBgAnimLoop = 0;

// Milliseconds each frame of the animation is shown.
inline constexpr int kBgAnimFrameMs = 33;

// The frames "kr_jpg\" + name + number + ".JPG" (numbered from 1, the width of
// the numbers found by probing) shown as the background, one every 33 ms; the
// empty name stops the animation. A sequence that is not there is reported
// ("ANIM:" + name + " がない") and the previous state stays.
void StartBgFrameAnimation(const std::string& name);
// Stops the animation: frame graph deleted, background state 0, name emptied.
void StopBgFrameAnimation();
// Advances the animation to the frame due now (the background draw calls it
// each frame while the animation runs); past the last frame it starts again.
void StepBgFrameAnimation();

// SCROLL: pans over the picture `name`, blocking: direction 0 from its bottom
// up to its top, 1 from its right edge to its left, 2 from its top down, 3
// from its left edge to its right; speed 0-5 moves 1, 2, 4, 8, 16 or 32
// pixels a frame (a speed past 5 is taken as 5). The end view becomes the
// background graph first, so a mouse button held to end the loop early leaves
// it; a direction past 3 leaves the background as it was. A missing picture
// does nothing. Each pass takes the window's messages and the sound, so the
// music plays on and a closed window ends the loop. `panning` is called with true
// before the first frame of the pan and with false after its last; a scroll that
// does not pan (no picture, no direction, a picture that does not reach past the
// screen along its way) never calls it.
void ScrollPicture(const std::string& name, int direction, int speed, void (*panning)(bool));

KORU_FRESH_STATE(BgAnimation, gBgAnim, gBgAnimName, gBgAnimLoop);

}  // namespace koru::presentation
