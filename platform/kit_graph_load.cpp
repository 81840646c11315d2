/*
 * Reads the file once through KitReadFile and hands the bytes to the movie loader when SniffMovie
 * recognises a movie, else to the picture decoder. An unreadable file answers -1.
 */
#include "platform/kit_graph_load.h"

#include "platform/kit_file.h"
#include "platform/kit_graph.h"
#include "platform/kit_movie.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/movie_decode.h"

namespace koru::platform {

int KitLoadGraph(std::string_view path, int) {
  auto bytes = KitReadFile(path);
  if (!bytes) return -1;
  if (SniffMovie(*bytes) != MovieKind::None) return KitLoadGraphMovie(std::move(*bytes), path);
  return KitLoadGraphFromMemory(*bytes);
}

}  // namespace koru::platform
