// The selection tree.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSelectionTree();

void DrawSelectionTree();

}  // namespace koru::screens
