#include "screens/selection_tree.h"

namespace koru::screens {

void CloseSelectionTree() {}

void DrawSelectionTree() {}

}  // namespace koru::screens
