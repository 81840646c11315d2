// Rebuilding every graph after the graphics device was lost or the display
// mode changed: the layers' and every screen's own rebuild.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void HandleGraphicsRestore();

// full 0: the system graphs only; 1: also the open sub-screen and the scene.
void RebuildAllGraphs(int full);

}  // namespace koru::screens
