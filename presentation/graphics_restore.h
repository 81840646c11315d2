// Rebuilding every graph after the graphics device was lost.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void HandleGraphicsRestore();

}  // namespace koru::presentation
