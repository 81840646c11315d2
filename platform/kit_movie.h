// Movies played into graphs.
#pragma once

namespace koru::platform {

// Pauses the movie playing into `graph`; `systemPause` 0 is the user's pause.
// 0, or -1 when the graph plays no movie.
int KitPauseGraphMovie(int graph, int systemPause);

}  // namespace koru::platform
