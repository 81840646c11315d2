// Rebuilding every graph after the graphics device was lost.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void HandleGraphicsRestore();

// A 1 x 1 graph the compositor draws first each frame: when that draw fails
// the graphs were lost.
inline int32_t gProbeGraph = -1;

// full 0: the system graphs only; 1: also the open sub-screen and the scene.
void RebuildAllGraphs(int full);

}  // namespace koru::presentation
