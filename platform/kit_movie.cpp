#include "platform/kit_movie.h"

#include "platform/kit_graph.h"

namespace koru::platform {

int KitIsGraphMoviePlaying(int) { return 0; }

int KitPauseGraphMovie(int graph, int) { return GetGraph(graph) ? 0 : -1; }

}  // namespace koru::platform
