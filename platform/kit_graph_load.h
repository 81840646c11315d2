// Loading a picture or movie file straight into a graph.
#pragma once

#include <string_view>

namespace koru::platform {

// The picture file at `path` (as KitLoadSoftImage reads it) as a new graph, a
// movie file as a movie graph (platform/kit_movie.h), or
// -1 when it is missing or cannot be decoded. `flags` is unused (0).
int KitLoadGraph(std::string_view path, int flags);

}  // namespace koru::platform
