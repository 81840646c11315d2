// The message window: the picture behind the text and its geometry for one of
// three window modes, the window's system pictures (window, click-wait icon, name
// plate, choice plates, backlog parts, frame parts), the user's tint, the open
// and close fades, framed plates built from a nine-part picture, and the row of
// up to 16 quick buttons with their hover zoom, hit test and actions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "presentation/picture_cache.h"
#include "sound/channels.h"
#include "state/sys_slots.h"

namespace koru::presentation {

// System pictures (soft images, -1 none) and the graphs the window draws with.
inline int32_t gTextWindowSoft = -1;      // "sys_tw" tinted, or the custom window picture
inline int32_t gTextWindow2Soft = -1;     // "sys_tw2", drawn over the face
inline int32_t gTextWindowFaceSoft = -1;  // "sys_tw_face"
inline int32_t gWindowPartsSoft = -1;     // "win_parts", the nine-part frame source
inline int32_t gClickIconSoft = -1;       // "sys_clickw", a strip of clickWaitFrames cells
inline int32_t gNamePlateBaseSoft = -1;   // "sys_np"
inline int32_t gNamePlateSoft = -1;       // namePlateWidth x namePlateHeight; the name is drawn here
inline constexpr int kBacklogParts = 11;
inline std::array<int32_t, kBacklogParts> gBacklogPartSofts = platform::NoHandles<kBacklogParts>();
inline int32_t gChoicePlateSoft = -1;       // "sys_sel", or a framed 500 x 40 plate
inline int32_t gChoicePlateHoverSoft = -1;  // "sys_sel2"

inline int32_t gTextWindowGraph = -1;
inline int32_t gTextWindow2Graph = -1;
inline int32_t gTextWindowFaceGraph = -1;
inline int32_t gNamePlateBaseGraph = -1;
inline int32_t gNamePlateGraph = -1;
inline int32_t gClickIconGraph = -1;
inline int32_t gClickIconWidth = 0;  // one cell of the strip
inline int32_t gClickIconHeight = 0;
// The picture shown alone by the panic button (sub-screen Picture).
inline int32_t gSubScreenPictureGraph = -1;

// The window picture set by the window-change command (window style 2).
inline std::string gCustomWindowPictureName;

// Size of the window picture, and the pitches of the current mode.
inline int32_t gTextWindowWidth = 0;
inline int32_t gTextWindowHeight = 0;
inline int32_t gTextPitchX = 0;
inline int32_t gTextPitchY = 0;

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

// Quick buttons 1 to 16 (index n - 1), pictures "SYS_QB%02d" + "A" normal, "B"
// hover (hover style only), "C" on.
inline constexpr int kQuickButtons = 16;
enum QuickButtonState : int32_t { kQuickAbsent = -1, kQuickNormal = 0, kQuickHover = 1, kQuickOn = 2 };
using QuickButtonHandles = std::array<std::array<int32_t, 3>, kQuickButtons>;
constexpr QuickButtonHandles NoQuickButtonHandles() {
  QuickButtonHandles a{};
  for (auto& button : a) button = platform::NoHandles<3>();
  return a;
}
inline QuickButtonHandles gQuickButtonSofts = NoQuickButtonHandles();
inline QuickButtonHandles gQuickButtonGraphs = NoQuickButtonHandles();
inline std::array<int32_t, kQuickButtons> gQuickButtonStates = platform::NoHandles<kQuickButtons>();
inline int32_t gQuickButtonWidths[kQuickButtons] = {};
inline int32_t gQuickButtonHeights[kQuickButtons] = {};
inline int32_t gQuickButtonZoom[kQuickButtons] = {};  // hover zoom in percent added to 100
inline int32_t gQuickButtonHover = 0;                 // 1 to 16, 0 none
// Toggle style: [0] "SYS_QB_ON", [1] "SYS_QB_ON2" (button 2); [2] unused.
inline std::array<int32_t, 3> gQuickButtonOnSofts = platform::NoHandles<3>();
inline std::array<int32_t, 3> gQuickButtonToggleGraphs = platform::NoHandles<3>();

// Where the window gets its system pictures: a new soft image the caller owns,
// or -1 when the picture is missing. LoadSystemPicture by default.
inline PictureLoader gSystemPictureLoader = resources::LoadSystemPicture;

// The quick buttons' hover sound (system sound 4 on a change of hover); tests
// put a recorder here.
inline void (*gQuickButtonHoverSound)(int number) = sound::PlaySystemSound;

// Loads every system picture, then window mode 0 from no mode and a cleared
// page. Called at start and after the picture caches are flushed.
void LoadSystemParts();
// Makes the window's graphs again from the soft images kept here (after the
// graphics device was lost): window, name plates, second window and face
// frame, message cells, hiragana, quick buttons, click-wait icon.
void RebuildMessageWindowGraphs();

// 0 normal window, 1 full-screen text, 2 the custom window picture; nothing
// happens when the mode is already the current one.
void SetTextWindowMode(int mode);
// The characters per line the window mode set last (mode 2 sets none and keeps
// the one before), from the record's own number or its text area. A face that
// narrowed the lines gives them back this length when it goes.
inline int32_t gModeCharsPerLine = 0;
// Reloads "sys_tw" with the user's tint; rebuilds its graph when asked.
void LoadTextWindowPicture(int rebuildGraph);

// Opens or closes the message window over time / 60 frames (at once under two
// frames or while skipping).
void StartWindowOpenFade(int time);
void StartWindowCloseFade(int time);
// True while an open or close fade runs (it holds the script).
bool WindowFadeRunning();

// A w x h plate framed with the nine parts of "win_parts" (a new soft image).
int BuildWindowFrame(int width, int height);

// The quick buttons: drawn each frame moved down by offsetY, and the hover from
// the mouse. They live in the scene, a choice and a click map drawn over the
// scene (QuickButtonsLive).
void DrawQuickButtons(int offsetY);
void TrackQuickButtonHover();
bool QuickButtonsLive();

KORU_FRESH_STATE(MessageWindow, gTextWindowSoft, gTextWindow2Soft, gTextWindowFaceSoft, gWindowPartsSoft,
    gClickIconSoft, gNamePlateBaseSoft, gNamePlateSoft, gBacklogPartSofts, gChoicePlateSoft, gChoicePlateHoverSoft,
    gTextWindowGraph, gTextWindow2Graph, gTextWindowFaceGraph, gNamePlateBaseGraph, gNamePlateGraph, gClickIconGraph,
    gClickIconWidth, gClickIconHeight, gSubScreenPictureGraph, gCustomWindowPictureName, gTextWindowWidth,
    gTextWindowHeight, gTextPitchX, gTextPitchY, gModeCharsPerLine, gWindowFade, gQuickButtonSofts, gQuickButtonGraphs, gQuickButtonStates,
    gQuickButtonWidths, gQuickButtonHeights, gQuickButtonZoom, gQuickButtonHover, gQuickButtonOnSofts,
    gQuickButtonToggleGraphs, gSystemPictureLoader, gQuickButtonHoverSound);

}  // namespace koru::presentation
