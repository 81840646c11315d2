#include "screens/selection_tree.h"

namespace koru::screens {

void CloseSelectionTree() {}

void DrawSelectionTree() {}

void HandleSelectionTreeClick(int) {}
void HandleSelectionTreeRelease() {}
void TrackSelectionTreeHover() {}

}  // namespace koru::screens
