// Movies played by the kit into graphs. KitLoadGraph of a movie file (Theora
// in Ogg, MPEG; platform/movie_decode.h) makes a graph of the movie's size
// whose pixels show the frame due by the kit's clock: the graph is brought up
// to date whenever the engine asks whether it still plays, which the
// compositor does before every draw. The movie's sound plays as a kit sound
// (so the sound record shows it) in step with the pictures. Deleting the
// graph ends the movie and frees its decoder and its sound.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace koru::platform {

struct Graph;

// A new movie graph for the file's bytes, paused at its start; -1 when they
// hold no movie that plays. `path` names its sound in the sound record.
int KitLoadGraphMovie(std::vector<uint8_t> bytes, std::string_view path);

// Starts the movie, or goes on from where it was paused. `playType` and
// `sysPlay` are kept for the call's shape. 0, or -1 for a graph without a movie.
int KitPlayGraphMovie(int graph, int playType, int sysPlay);
// 1 while the movie in `graph` plays, else 0 (also for a graph without a
// movie); brings its pixels up to the clock first. A movie stops by itself
// once its last frame has had its time.
int KitIsGraphMoviePlaying(int graph);
// Pauses the movie and its sound; `seek` is unused. 0, or -1 for a bad handle.
int KitPauseGraphMovie(int graph, int seek);
// Ends the movie a graph plays: its decoder and its sound go, its pixels
// stay. KitDeleteGraph does it before the graph goes.
void KitEndGraphMovie(Graph& graph);
// The movie's sound volume: 0 silent, 1-10000 as 100ths of a decibel below
// full at 10000 (kept to 0..10000). 0, or -1 for a graph without a movie.
int KitSetGraphMovieVolume(int volume, int graph);

}  // namespace koru::platform
