// Movies and picture sequences shown full screen by ANIM; the compositor draws
// and advances them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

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
// The kit volume the movie plays at (0 silent, 10000 full).
inline int32_t gMovieVolume = 0;

// "kr_jpg\" + name + the frame number padded with zeros to `digits` (1 to 5) + ".JPG".
std::string AnimFramePath(const std::string& name, int number, int digits);
// The width of the frame numbers of sequence `name`: the first of frame 1,
// 10, 100, 1000, 10000 written with 1 to 5 digits that loads; 0 when none does.
int FrameNumberDigits(const std::string& name);
// "ANIM:" + name + " がない", the report of a sequence that is not there.
std::string MissingAnimText(const std::string& name);

// Loads a movie file as a graph: the upper-cased name (".MPG" added when it
// has no extension) as it is, else inside "kr_anim\". Its sound is set to the
// master and effect volumes. -1 when neither loads.
int OpenMovieFile(const std::string& name);

// The kit volume of a movie for the master and effect volumes (each 0-255):
// 0, or 6280 + 120 x v for v = master x effect / 2048 (31 gives 10000).
int32_t MovieVolumeFor(int32_t master, int32_t effect);

// Starts the picture sequence `name` at the frame rate already in gFrameAnim:
// finds the digit width of its frame numbers, shows frame 1 and plays the sound
// effect of the same name. True when it started (the caller greys the window
// menu); a sequence that cannot start leaves the frame rate at 0.
bool StartAnimFrames(const std::string& name);

KORU_FRESH_STATE(Movies, gMovieMode, gFrameAnim, gFrameAnimName, gMovieGraph, gMovieEnded, gMovieVolume);

}  // namespace koru::presentation
