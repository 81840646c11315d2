// Pictures of one colour each, packed where LoadPicture finds them, so that a
// draw tells which picture it drew: the first pixel of the graph drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/kit_graph.h"
#include "support/png_archive.h"

namespace koru::test {

struct ColouredPicture {
  const char* name;  // as LoadPicture looks it up (upper case)
  int width, height;
  uint32_t colour;  // 0xAARRGGBB
};

// Packs the pictures, and `more` as they are, into "kr_pg.kru" (see
// WritePngArchive). Call it inside ASSERT_NO_FATAL_FAILURE.
inline void WriteColouredPictures(std::span<const ColouredPicture> pictures, std::vector<PngPicture> more = {}) {
  for (const ColouredPicture& p : pictures) {
    more.push_back(
        {p.name, p.width, p.height, std::vector<uint32_t>(static_cast<std::size_t>(p.width) * p.height, p.colour)});
  }
  WritePngArchive(more);
}

// The first pixel of a graph, 0 when there is none.
inline uint32_t GraphColour(int graph) {
  const platform::Graph* g = platform::GetGraph(graph);
  return g && !g->pixels.empty() ? g->pixels[0] : 0;
}

// The name of the picture whose colour a graph shows, "?" for none of them.
inline std::string PictureOfGraph(std::span<const ColouredPicture> pictures, int graph) {
  const uint32_t colour = GraphColour(graph);
  for (const ColouredPicture& p : pictures) {
    if (p.colour == colour) return p.name;
  }
  return "?";
}

}  // namespace koru::test
