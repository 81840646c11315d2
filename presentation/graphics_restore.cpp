#include "presentation/graphics_restore.h"

namespace koru::presentation {

void HandleGraphicsRestore() {}

}  // namespace koru::presentation
