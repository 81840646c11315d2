// Quick and automatic saves.
#pragma once

namespace koru::screens {

// Rotates the game into the quick-save page: 0 saved, 1 refused.
int WriteQuickSave();
// Loads the newest quick save.
void LoadLatestQuickSave();

}  // namespace koru::screens
