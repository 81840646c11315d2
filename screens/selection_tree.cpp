#include "screens/selection_tree.h"

namespace koru::screens {

void CloseSelectionTree() {}

}  // namespace koru::screens
