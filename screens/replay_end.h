// The end of a scene replay, wherever the scene was chosen.
#pragma once

namespace koru::screens {

// Ends the scene replay under way (SysSlot::PlayState 2) where it began: a scene
// chosen on the selection tree comes back to the tree, one chosen in the gallery to
// its page. Every end of a replay comes here: the replayed script's EXIT_KAISO, a
// jump and its outermost RETURN, and the player's "回想終了".
void EndReplay();

}  // namespace koru::screens
