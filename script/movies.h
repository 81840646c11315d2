// Full-screen movies and picture sequences started by ANIM.
#pragma once

#include <cstdint>

namespace koru::script {

// The ANIM kind taken from SettingSlot::MovieType: 0 picture sequence, 1 none, 2 movie file.
inline int32_t gMovieMode = 0;
// The kit graph of the playing movie, -1 none; set when the movie has stopped.
inline int32_t gMovieGraph = -1;
inline int32_t gMovieEnded = 0;

// The running picture sequence; a frame rate of 0 means none runs.
struct FrameAnim {
  int32_t frameRate = 0;
  int32_t frame = 0;
  int32_t graph = -1;
  int32_t startTime = 0;
};
inline FrameAnim gFrameAnim;

}  // namespace koru::script
