// The message window, its system parts and quick buttons.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void TrackQuickButtonHover();

void SetTextWindowMode(int mode);

// Opens the message window over time / 60 frames (at once under two frames).
void StartWindowOpenFade(int time);

// Loads the window frame, name plates, quick buttons and other system pictures.
void LoadSystemParts();
// 1 when a quick button under the mouse took the click.
int HandleQuickButtonClick(int flags);
void HandleQuickButtonRelease();
// Runs quick-button action 1 to 16 (also for the keyboard and the system menu).
void ExecuteQuickButton(int action);

// The picture shown alone by the Picture sub-screen (the panic picture); -1 none.
inline int32_t gSubScreenPictureGraph = -1;

}  // namespace koru::presentation
