/*
 * Keeps graphs in one handle table and puts their pixels into the premultiplied form that draws
 * read. A graph can be copied from a soft image, taken over whole from a decoded Graph, or made
 * blank. A graph without alpha gets opaque pixels instead. Deleting a graph ends its movie first,
 * so the movie's sound is deleted through the kit rather than left behind.
 */
#include "platform/kit_graph.h"

#include <cstring>

#include "platform/blend_rows.h"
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

}  // namespace

// Alpha 255 returns the pixel unchanged, and alpha 0 returns 0 whatever colour it held. Otherwise
// each channel becomes Mul255(c, a); for example 0x80FF0000 gives red 255 x 128 / 255 = 128, so
// the result is 0x80800000.
uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  const uint32_t r = Mul255((argb >> 16) & 0xFF, a);
  const uint32_t g = Mul255((argb >> 8) & 0xFF, a);
  const uint32_t b = Mul255(argb & 0xFF, a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

namespace {

bool WholePicture(const Graph& graph) {
  return graph.width > 0 && graph.height > 0 &&
         graph.pixels.size() == static_cast<std::size_t>(graph.width) * static_cast<std::size_t>(graph.height);
}

}  // namespace

int KitCreateGraphFromSoftImage(int softImage) {
  const SoftImage* s = GetSoftImage(softImage);
  if (!s) return -1;
  Graph g;
  g.width = s->width;
  g.height = s->height;
  g.hasAlpha = s->hasAlpha;
  const std::size_t n = static_cast<std::size_t>(s->width) * s->height;
  // The fields are copied first, but no bytes are read until the image has positive sides and at
  // least 4 bytes for each of its width x height pixels. Extra bytes are ignored.
  if (g.width <= 0 || g.height <= 0 || s->pixels.size() < n * 4) return -1;
  g.pixels.resize(n);
  // Premultiplied (or made opaque) on the way from the soft image's bytes.
  std::memcpy(g.pixels.data(), s->pixels.data(), n * 4);
  if (g.hasAlpha) {
    PremultiplyPixels(g.pixels.data(), g.pixels.data(), n);
  } else {
    CopyOpaquePixels(g.pixels.data(), g.pixels.data(), n);
  }
  return Table().Add(std::make_unique<Graph>(std::move(g)));
}

int AdoptGraph(Graph graph) {
  if (!WholePicture(graph)) return -1;
  if (graph.hasAlpha) {
    PremultiplyPixels(graph.pixels.data(), graph.pixels.data(), graph.pixels.size());
  } else {
    CopyOpaquePixels(graph.pixels.data(), graph.pixels.data(), graph.pixels.size());
  }
  return Table().Add(std::make_unique<Graph>(std::move(graph)));
}

int KitCreateGraph(int width, int height, int alpha) {
  // Each side must be 1 to 16384. A graph with alpha starts fully transparent (0), and one without
  // starts opaque black.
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
  // The movie is ended first because its sound is deleted only by KitEndGraphMovie, not by
  // removing the graph.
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
  // Each movie is ended before Clear so that its sound is deleted too.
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
