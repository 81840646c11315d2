// Rebuilding every graph after the graphics device was lost or the display
// mode changed. Graphs live in the device and go with it; every layer and
// screen keeps the soft images (or the names) its graphs come from, and makes
// them again through its own rebuild.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::screens {

// A 1 x 1 graph the compositor draws first each frame: when that draw fails
// the graphs were lost. Made again with every rebuild.
inline int32_t gProbeGraph = -1;

// The kit's callback after the device was lost: RebuildAllGraphs (1).
void HandleGraphicsRestore();

// full 0: the system graphs only (message window, quick buttons, click-wait
// icon, rule pictures, an open confirmation panel, the objects); the graphs of
// the pictures that the layers and caches load by name are forgotten, for
// their owners to make again. full 1: also the open sub-screen, the effect
// objects and the current game mode's scene.
void RebuildAllGraphs(int full);

KORU_FRESH_STATE(GraphicsRestore, gProbeGraph);

}  // namespace koru::screens
