// Draws the whole game screen once per frame.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void ComposeFrame();

}  // namespace koru::presentation
