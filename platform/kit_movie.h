// Movies played by the kit into graphs.
#pragma once

namespace koru::platform {

// 1 while the movie in `graph` plays, else 0 (also for a graph without a
// movie). The kit has no movie decoder yet, so no graph plays.
int KitIsGraphMoviePlaying(int graph);
// Pauses the movie; `seek` is unused. 0, or -1 for a bad handle.
int KitPauseGraphMovie(int graph, int seek);

}  // namespace koru::platform
