// Movies and picture sequences shown full screen by ANIM; the compositor draws
// and advances them.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// 0 picture sequence, 1 none, 2 movie file (the movie-type setting at the ANIM).
inline int32_t gMovieMode = 0;

// The running picture sequence; fps 0 means none.
struct FrameAnim {
  int32_t fps = 0;
  int32_t frame = 0;      // index of the frame shown, from 0
  int32_t graph = -1;     // the frame shown
  int32_t startTime = 0;  // kit milliseconds at frame 0
  int32_t digits = 1;     // width of the frame numbers in the file names, 1 to 5
};
inline FrameAnim gFrameAnim;
// Upper-case base name of the sequence's frame files.
inline std::string gFrameAnimName;

// The playing movie's graph (-1 none) and whether it has stopped.
inline int32_t gMovieGraph = -1;
inline int32_t gMovieEnded = 0;

}  // namespace koru::presentation
