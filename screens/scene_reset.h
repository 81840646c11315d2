// Bringing the game back to a plain scene: every screen, effect and sound
// closed (a load, the return to the title, a reset from the menu bar).
#pragma once

namespace koru::screens {

// Closes every screen, effect and sound and brings the game back to a plain scene.
void ResetScene();

}  // namespace koru::screens
