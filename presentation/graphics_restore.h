// Rebuilding every graph after the graphics device was lost.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void HandleGraphicsRestore();

// full 0: the system graphs only; 1: also the open sub-screen and the scene.
void RebuildAllGraphs(int full);

}  // namespace koru::presentation
