/*
 * Sends the end of a replay back to the tree or to the gallery view.
 */
#include "screens/replay_end.h"

#include "screens/gallery.h"
#include "screens/selection_tree.h"

namespace koru::screens {

void EndReplay() {
  if (TreeReplayRuns()) {
    EndTreeReplay();
  } else {
    ReturnFromReplayToView();
  }
}

}  // namespace koru::screens
