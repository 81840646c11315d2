#include "platform/kit_graph.h"

#include <cstring>

#include "platform/handles.h"
#include "platform/kit_movie.h"
#include "platform/kit_soft_image.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

HandleTable<Graph>& Table() {
  static HandleTable<Graph> table;
  return table;
}
KORU_KIT_STATE(KitGraphs, Table());

inline uint32_t Mul255(uint32_t c, uint32_t a) {
  const uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  const uint32_t r = Mul255((argb >> 16) & 0xFF, a);
  const uint32_t g = Mul255((argb >> 8) & 0xFF, a);
  const uint32_t b = Mul255(argb & 0xFF, a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

int KitCreateGraphFromSoftImage(int softImage) {
  const SoftImage* s = GetSoftImage(softImage);
  if (!s) return -1;
  Graph g;
  g.width = s->width;
  g.height = s->height;
  g.hasAlpha = s->hasAlpha;
  const std::size_t n = static_cast<std::size_t>(s->width) * s->height;
  g.pixels.resize(n);
  std::memcpy(g.pixels.data(), s->pixels.data(), n * 4);
  return AdoptGraph(std::move(g));
}

int AdoptGraph(Graph graph) {
  if (graph.width <= 0 || graph.height <= 0 ||
      graph.pixels.size() != static_cast<std::size_t>(graph.width) * static_cast<std::size_t>(graph.height)) {
    return -1;
  }
  if (graph.hasAlpha) {
    for (uint32_t& p : graph.pixels) p = Premultiply(p);
  } else {
    for (uint32_t& p : graph.pixels) p |= 0xFF000000u;
  }
  return Table().Add(std::make_unique<Graph>(std::move(graph)));
}

int KitCreateGraph(int width, int height, int alpha) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  auto g = std::make_unique<Graph>();
  g->width = width;
  g->height = height;
  g->hasAlpha = alpha != 0;
  g->pixels.assign(static_cast<std::size_t>(width) * height, alpha ? 0u : 0xFF000000u);
  return Table().Add(std::move(g));
}

int KitDeleteGraph(int graph, int) {
  Graph* g = Table().Get(graph);
  if (g == nullptr) return -1;
  KitEndGraphMovie(*g);
  return Table().Remove(graph);
}

int KitGetGraphSize(int graph, int* width, int* height) {
  const Graph* g = Table().Get(graph);
  if (!g) return -1;
  if (width) *width = g->width;
  if (height) *height = g->height;
  return 0;
}

// A movie's graph stays with its player: the movie plays on, as the kit
// reopens a movie it restores.
int KitDeleteAllGraphs() {
  Table().RemoveUnless([](const Graph& g) { return g.movie != nullptr; });
  return 0;
}

void KitDeleteEveryGraph() {
  Table().ForEach([](int, Graph& g) { KitEndGraphMovie(g); });
  Table().Clear();
}

void ResetGraphs() {
  KitDeleteEveryGraph();
  Table().Reset();
}

Graph* GetGraph(int handle) { return Table().Get(handle); }
std::size_t LiveGraphCount() { return Table().Count(); }

}  // namespace koru::platform
