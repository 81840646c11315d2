// The message window, its system parts and quick buttons.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void TrackQuickButtonHover();

void SetTextWindowMode(int mode);

// Opens the message window over time / 60 frames (at once under two frames).
void StartWindowOpenFade(int time);

}  // namespace koru::presentation
