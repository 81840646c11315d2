/*
 * Plays a movie into its graph by the clock. Movie time is the milliseconds since startedAt while
 * playing, or pausedAt while stopped. Each KitIsGraphMoviePlaying call decodes the frame for that
 * time into the graph's pixels, so frames change only when it is called. Pausing records the time
 * and stops the sound, and playing again moves startedAt back by that time. Once the decoder
 * reports an end the movie stays ended, and play does nothing.
 */
#include "platform/kit_movie.h"

#include <algorithm>
#include <string>

#include "platform/kit_graph.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/movie_decode.h"

namespace koru::platform {

// Its sound is a kit sound, deleted by KitEndGraphMovie and not by a
// destructor: a graph table destroyed at exit must reach no other table.
struct GraphMovie {
  std::unique_ptr<MovieDecoder> decoder;
  int sound = -1;           // the sound track, -1 none
  bool playing = false;
  uint32_t startedAt = 0;   // clock at the movie's time 0 while playing
  int64_t pausedAt = 0;     // movie time when paused
  bool ended = false;
};

namespace {

GraphMovie* MovieOf(int graph, Graph** g = nullptr) {
  Graph* found = GetGraph(graph);
  if (g != nullptr) *g = found;
  return found != nullptr ? found->movie.get() : nullptr;
}

int64_t MovieTime(const GraphMovie& m) {
  if (!m.playing) return m.pausedAt;
  // The unsigned subtraction wraps, so time survives a clock rollover: startedAt 0xFFFFFF00 and a
  // clock of 0x100 give 512 ms.
  return static_cast<int64_t>(static_cast<uint32_t>(KitGetMilliseconds() - m.startedAt));
}

void Stop(GraphMovie& m) {
  m.pausedAt = MovieTime(m);
  m.playing = false;
  if (m.sound >= 0) KitStopSound(m.sound);
}

}  // namespace

int KitLoadGraphMovie(std::vector<uint8_t> bytes, std::string_view path) {
  auto decoder = OpenMovie(std::move(bytes));
  if (!decoder) return -1;
  // The graph has no alpha and matches the movie's size; frames are written straight into its
  // pixels.
  const int graph = KitCreateGraph(decoder->Width(), decoder->Height(), 0);
  Graph* g = GetGraph(graph);
  if (g == nullptr) return -1;
  auto movie = std::make_shared<GraphMovie>();
  // Only a track with frames becomes a kit sound, named by the path; otherwise sound stays -1.
  if (decoder->Sound().Frames() > 0) movie->sound = KitLoadSoundFromPcm(std::move(decoder->Sound()), std::string(path));
  movie->decoder = std::move(decoder);
  g->movie = std::move(movie);
  return graph;
}

int KitPlayGraphMovie(int graph, int, int) {
  GraphMovie* m = MovieOf(graph);
  if (m == nullptr) return -1;
  if (m->playing || m->ended) return 0;
  m->startedAt = KitGetMilliseconds() - static_cast<uint32_t>(m->pausedAt);
  m->playing = true;
  // The last argument is 1 only when play starts from movie time 0, and 0 when it resumes after a
  // pause.
  if (m->sound >= 0) KitPlaySound(m->sound, kPlayBack, m->pausedAt == 0 ? 1 : 0);
  KitIsGraphMoviePlaying(graph);  // the first frame shows at once
  return 0;
}

int KitIsGraphMoviePlaying(int graph) {
  Graph* g = nullptr;
  GraphMovie* m = MovieOf(graph, &g);
  if (m == nullptr || !m->playing) return 0;
  const int64_t now = MovieTime(*m);
  m->decoder->ShowFrameAt(now, g->pixels.data());
  if (m->decoder->EndedAt(now)) {
    Stop(*m);
    m->ended = true;
    return 0;
  }
  return 1;
}

int KitPauseGraphMovie(int graph, int) {
  Graph* g = nullptr;
  GraphMovie* m = MovieOf(graph, &g);
  if (g == nullptr) return -1;
  if (m != nullptr && m->playing) Stop(*m);
  return 0;
}

void KitEndGraphMovie(Graph& graph) {
  if (!graph.movie) return;
  if (graph.movie->sound >= 0) KitDeleteSound(graph.movie->sound);
  graph.movie.reset();
}

int KitSetGraphMovieVolume(int volume, int graph) {
  GraphMovie* m = MovieOf(graph);
  if (m == nullptr) return -1;
  const int v = std::clamp(volume, 0, 10000);
  // Volume 0..10000 maps to level v - 10000, so 10000 gives 0, 5000 gives -5000 and 0 gives
  // -10000.
  if (m->sound >= 0) KitSetSoundLevel(v == 0 ? -10000 : v - 10000, m->sound);
  return 0;
}

}  // namespace koru::platform
