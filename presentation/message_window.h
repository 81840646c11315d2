// The message window, its system parts and quick buttons.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Graphs of the window's system pictures (-1 none): the window, its second
// layer and face frame, the name plate's base and the plate the speaker's name
// is drawn into, the click-wait icon strip and the size of one of its cells.
inline int32_t gTextWindowGraph = -1;
inline int32_t gTextWindow2Graph = -1;
inline int32_t gTextWindowFaceGraph = -1;
inline int32_t gNamePlateBaseGraph = -1;
inline int32_t gNamePlateGraph = -1;
inline int32_t gClickIconGraph = -1;
inline int32_t gClickIconWidth = 0;
inline int32_t gClickIconHeight = 0;
// The picture shown alone by the panic button (sub-screen Picture).
inline int32_t gSubScreenPictureGraph = -1;

// The window picture set by the window-change command (window style 2).
inline std::string gCustomWindowPictureName;

// The window's open and close fade: level 0..0xFFFF scales the window's
// opacity; the compositor adds step each frame while framesLeft runs and then
// sets the level to target (0xFFFF: the window ends shown).
struct WindowFade {
  int32_t alpha = 0;
  int32_t step = 0;
  int32_t framesLeft = 0;
  int32_t target = 0;
};
inline WindowFade gWindowFade;

// One frame of the message text at `alpha` (0-255), and the quick buttons
// moved down by offsetY.
void DrawMessageCells(int alpha);
void DrawQuickButtons(int offsetY);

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

}  // namespace koru::presentation
