#include "platform/kit_movie.h"

namespace koru::platform {

int KitPauseGraphMovie(int, int) { return -1; }

}  // namespace koru::platform
