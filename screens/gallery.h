// The gallery.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepViewScroll();
void CloseView();

}  // namespace koru::screens
