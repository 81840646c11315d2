#include "screens/selection_tree.h"

namespace koru::screens {

void CloseSelectionTree() {}

void HandleSelectionTreeClick(int) {}
void HandleSelectionTreeRelease() {}
void TrackSelectionTreeHover() {}

}  // namespace koru::screens
