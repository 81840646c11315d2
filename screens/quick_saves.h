// Quick and automatic saves.
#pragma once

namespace koru::screens {

// Rotates the game into the quick-save page: 0 saved, 1 refused.
int WriteQuickSave();
// Loads the newest quick save.
void LoadLatestQuickSave();
// S24 = 1 when no slot file exists, else 0.
void ProbeAnySaveExists();

}  // namespace koru::screens
