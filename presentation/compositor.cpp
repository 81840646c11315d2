#include "presentation/compositor.h"

#include "platform/kit_window.h"

namespace koru::presentation {

void ComposeFrame() { platform::KitClearScreen(); }

}  // namespace koru::presentation
