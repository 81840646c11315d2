// Quick and automatic saves: two rotating sets of up to ten slots, each on a
// page of the save screen that the configuration record names. The first slot
// of a set always holds its newest save; older ones move up a slot and the
// oldest of a full set goes. A slot that holds something that is no save (a
// folder, a link, a FIFO) is passed over and left as it is, the saves moving
// past it. Also the probe that tells scripts whether any slot file exists.
#pragma once

namespace koru::screens {

// Rotates the game into the automatic-save page as a choice or click map
// opens: only while a game is in play with no menu lock, and not right after a
// load (the choice a load shows again keeps the newest automatic save). One
// that fails is told on the panel only when it is the first to fail since a
// save last succeeded.
void WriteAutoSave();
// Rotates the game into the quick-save page: 0 saved, 1 refused or failed.
// A save that the game's state refuses does nothing; one that fails (the
// files refuse it, or it did not reach its page) is told on the panel.
int WriteQuickSave();
// Loads the newest quick save there is: the first slot of the quick-save page
// that holds a save which loads. With none, the player is told so.
void LoadLatestQuickSave();
// SysSlot::NoSaveExists = 1 when none of the slot files 1 to 200 exists, else 0.
void ProbeAnySaveExists();

}  // namespace koru::screens
