#include "platform/kit_graph_load.h"

#include "platform/kit_graph.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"

namespace koru::platform {

int KitLoadGraph(std::string_view path, int) {
  const int soft = KitLoadSoftImage(path);
  if (soft < 0) return -1;
  const int graph = KitCreateGraphFromSoftImage(soft);
  KitDeleteSoftImage(soft);
  return graph;
}

}  // namespace koru::platform
