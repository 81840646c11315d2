// The selection tree.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSelectionTree();

void DrawSelectionTree();

void HandleSelectionTreeClick(int buttons);
void HandleSelectionTreeRelease();
void TrackSelectionTreeHover();

}  // namespace koru::screens
