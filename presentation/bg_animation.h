// The background frame animation (BG_ANIM): JPEG frames shown as the background.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

struct BgAnim {
  int32_t graph = -1;     // the frame shown
  int32_t frame = 0;      // index of the frame shown, from 0
  int32_t startTime = 0;  // milliseconds when frame 0 was shown
};
inline BgAnim gBgAnim;
// Base name of the running animation; empty: none.
inline std::string gBgAnimName;
// BG_ANIM's loop operand, as the command gave it.
inline int32_t gBgAnimLoop = 0;

// Stops the animation: frame graph deleted, background state 0, name emptied.
// The frames "kr_jpg\\" + name + number shown as the background, one every 33 ms.
void StartBgFrameAnimation(const std::string& name);
void StopBgFrameAnimation();
// Advances the animation to the frame due now (the background draw calls it
// each frame while the animation runs).
void StepBgFrameAnimation();

// SCROLL: pans over the picture `name` in direction 0-3 at speed 0-5, blocking;
// the end view stays as the background.
void ScrollPicture(const std::string& name, int direction, int speed);

}  // namespace koru::presentation
