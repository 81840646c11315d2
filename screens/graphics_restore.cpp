#include "screens/graphics_restore.h"

namespace koru::screens {

void HandleGraphicsRestore() {}

void RebuildAllGraphs(int) {}

}  // namespace koru::screens
