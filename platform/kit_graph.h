// Graphs: drawable copies of pictures. A graph owns its own pixels (the soft
// image it was made from may be deleted at once), stored premultiplied because a
// graph is made once and drawn many times.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace koru::platform {

// A movie playing into a graph (platform/kit_movie.h); it goes with its graph.
struct GraphMovie;

struct Graph {
  int width = 0;
  int height = 0;
  bool hasAlpha = true;          // false: drawn opaque whatever the top byte holds
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, rows top-down
  std::shared_ptr<GraphMovie> movie;  // a movie graph's player, else null
  // A graph drawn at one opacity frame after frame (KitKeepOpacityCopy) keeps
  // its pixels multiplied by that opacity, so the draw needs no mask. Level -1:
  // no copy; whatever writes `pixels` in place sets it to -1.
  bool keepsOpacityCopy = false;
  int opacityCopyLevel = -1;
  std::vector<uint32_t> opacityCopy;
};

int KitCreateGraphFromSoftImage(int softImage);
// Takes a graph whose pixels hold straight alpha (or none, with hasAlpha
// false), premultiplying them (or making them opaque) in place: a picture
// decoded straight into a graph is held once. -1 when they are not a whole
// picture of its size.
int AdoptGraph(Graph graph);
int KitCreateGraph(int width, int height, int alpha);
int KitDeleteGraph(int graph, int keepLost = 0);
// Deletes the graph a handle holds and leaves the handle at -1.
inline void KitReleaseGraph(int32_t& handle) {
  KitDeleteGraph(handle);
  handle = -1;
}
int KitGetGraphSize(int graph, int* width, int* height);
// Every graph but the movies' (the graphics device was lost).
int KitDeleteAllGraphs();
// Every graph, the movies' too, each movie ended first (the kit ends).
void KitDeleteEveryGraph();

Graph* GetGraph(int handle);
std::size_t LiveGraphCount();
// Deletes every graph, movies too, and numbers new graphs as a fresh kit does.
void ResetGraphs();

// 0xAARRGGBB straight alpha -> premultiplied, rounding to nearest.
uint32_t Premultiply(uint32_t argb);

}  // namespace koru::platform
