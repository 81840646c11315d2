// The start of a scene replay, wherever the scene was chosen.
#pragma once

namespace koru::screens {

// A replayed scene starts as a new scene does: skip and auto mode, switched on in the
// game or on the screen the scene was chosen on, end here, so that its first page waits
// for the player. Skip held with Ctrl stays the key's until it is let go.
void StopSkipAndAutoForReplay();

}  // namespace koru::screens
