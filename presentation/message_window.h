// The message window, its system parts and quick buttons.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void TrackQuickButtonHover();

void SetTextWindowMode(int mode);

}  // namespace koru::presentation
