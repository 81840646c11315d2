/*
 * Both entry points are empty here, so calling them changes nothing.
 */
#include "presentation/graphics_restore.h"

namespace koru::presentation {

void HandleGraphicsRestore() {}

void RebuildAllGraphs(int) {}

}  // namespace koru::presentation
