// The gallery's character viewer (a page of TYPE 4): a standing character put
// together from a character, a body and a face over a chosen background, shown
// alone, three side by side (AXIS_BTN) or large and scrolling (SCROLL), with a
// message window whose name and two lines come from "メッセージ.txt" in the data
// folder. It uses the game's background layer and sprite positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "platform/string_list.h"

namespace koru::screens {

inline constexpr int kCharViewerChars = 40;
inline constexpr int kCharViewerParts = 30;  // bodies, faces, backgrounds
inline constexpr int kCharViewerRows = 4;    // character, body, face, background
inline constexpr int kCharViewerPictures = 26;

// "？？？" (a character whose condition is not met) and "なし" (no character).
inline constexpr char kCharViewerUnknown[] = "\x81\x48\x81\x48\x81\x48";
inline constexpr char kCharViewerNobody[] = "\x82\xc8\x82\xb5";
// The message file, "メッセージ.txt".
inline constexpr char kCharViewerMessageFile[] = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57.txt";

// Indexes of the viewer's pictures.
enum CharViewerPicture : int32_t {
  kCvLeft = 0,
  kCvItem = 1,
  kCvRight = 2,
  kCvHide = 3,
  kCvBack = 4,
  kCvOn = 5,  // + the picture above: its hovered look
  kCvPanel = 10,
  kCvAxis = 11,    // 11-13 left, centre, right
  kCvAxisOn = 14,  // 14-16
  kCvDark = 17,
  kCvText = 18,
  kCvTextOn = 19,
  kCvTextHover = 20,
  kCvWindow = 21,
  kCvWindow2 = 22,
  kCvTitle = 23,
  kCvHelp = 24,
  kCvHelpOn = 25,
};

// Hit codes of the viewer's controls.
inline constexpr int kHitCharRowLeft = 120;  // + 2 x row; the right arrow is one more
inline constexpr int kHitAxisFirst = 128;    // 128-130: the three positions
inline constexpr int kHitTextWindow = 131;
inline constexpr int kHitScrollTop = 132;
inline constexpr int kHitScrollBottom = 135;
inline constexpr int kHitScrollMiddle = 136;

// --- Definition (page header and SET blocks) -----------------------------------------------

template <typename T>
using CharViewerPartTable = std::array<std::array<T, kCharViewerParts>, kCharViewerChars>;

inline std::array<std::string, kCharViewerChars> gCharViewerCharLabels;
inline std::array<std::string, kCharViewerChars> gCharViewerCharNames;
inline int32_t gCharViewerCharCount = 0;
inline CharViewerPartTable<std::string> gCharViewerBodyLabels, gCharViewerBodyNames;
inline CharViewerPartTable<std::string> gCharViewerFaceLabels, gCharViewerFaceNames;
inline std::array<int32_t, kCharViewerChars> gCharViewerBodyCounts{};
inline std::array<int32_t, kCharViewerChars> gCharViewerFaceCounts{};
inline std::array<std::string, kCharViewerParts> gCharViewerBackgroundLabels;
inline std::array<std::string, kCharViewerParts> gCharViewerBackgroundPictures;
inline int32_t gCharViewerBackgroundCount = 0;
inline std::array<int32_t, kCharViewerRows> gCharViewerFixed{};
inline std::array<int32_t, 5> gCharViewerSelectorY{};  // four rows, then their height
inline std::array<int32_t, 4> gCharViewerSelectorX{};  // left arrow, label, right arrow, arrow width
inline int32_t gCharViewerLabelOffset = 0;
inline int32_t gCharViewerPanelX = 0, gCharViewerPanelY = 0;
inline std::array<int32_t, 6> gCharViewerAxisButtons{};  // three x, y, width, height
inline int32_t gCharViewerAxisGiven = 0;                 // 1 when the header has AXIS_BTN
inline int32_t gCharViewerScrollMode = 0;
inline std::array<int32_t, 4> gCharViewerTextWinRect = {-1, -1, -1, -1};
inline uint32_t gCharViewerDarkColour = 0;  // CHR_DARK as 0xAARRGGBB
inline int32_t gCharViewerDarkGiven = 0;

// --- Viewer state ----------------------------------------------------------------------

inline int32_t gCharViewerAxis = 0;  // 0 single; 1-3 the position edited
inline std::array<int32_t, 4> gCharViewerChar{}, gCharViewerBody{}, gCharViewerFace{};
inline int32_t gCharViewerBackground = 0;
inline int32_t gCharViewerHidden = 0;
inline int32_t gCharViewerUiFade = 0;  // 0 controls shown .. 100 gone
inline int32_t gCharViewerScrollState = 0;  // 0 idle, 5 pressed in the middle band, 6 dragging
inline int32_t gCharViewerScrollOffset = 0;
inline int32_t gCharViewerScrollPressY = 0;  // the pointer's y on the pass before the press
inline int32_t gCharViewerSpriteHeight = 0;
inline int32_t gCharViewerTextWinOn = 0;
inline std::array<int32_t, kCharViewerPictures> gCharViewerPictures = platform::NoHandles<kCharViewerPictures>();
inline std::array<int32_t, kCharViewerPictures> gCharViewerGraphs = platform::NoHandles<kCharViewerPictures>();
inline std::array<int32_t, kCharViewerRows> gCharViewerLabelImages = platform::NoHandles<kCharViewerRows>();
inline std::array<int32_t, kCharViewerRows> gCharViewerLabelGraphs = platform::NoHandles<kCharViewerRows>();
inline int32_t gCharViewerLabelWidth = 0;
inline std::string gCharViewerSpriteName;
inline platform::StringList gCharViewerMessageLines;
inline int64_t gCharViewerMessageStamp = 0;  // modification time in nanoseconds; 0 none

// Before a page's header is read: no characters, bodies, faces or backgrounds,
// nothing fixed, no scroll mode, no TEXTWIN, no darkening.
void ResetCharViewerDefinition();
// A key of a TYPE 4 page header; false when it is not one of the viewer's.
bool ReadCharViewerHeaderKey(const std::string& key, const std::string& value);
// CONDITION, BODY or FACE of SET block `character`.
void ReadCharViewerItemLine(int character, const std::string& key, const std::string& value);

// From OpenViewPage on a TYPE 4 page: the pictures, plates and labels, the first
// choices, the message window.
void SetUpCharViewer();
// Leaving the page (before the gallery's common steps).
void CloseCharViewer();
void RebuildCharViewerGraphs();

// The upper-cased sprite name of position p (0 single mode, 1-3 the three).
std::string ComposeCharViewerSpriteName(int position);
// 0 shows the sprites and the labels of rows 0-2, 1 the background and row 3's
// label, 2 remakes the four label graphs. 1 when the sprite cannot be shown.
int RefreshCharViewer(int mode);
void DrawCharViewerTitle(const std::string& text, uint32_t colour);
// 0 reads the message file; 1 only when its time stamp has grown (or it went away).
void LoadCharViewerMessage(int mode);

// 120-136, or 0.
int HitTestCharViewer(int x, int y);
// A press on the viewer's page; true when the viewer took it.
bool HandleCharViewerClick(int buttons, int hit);
// A tracking pass: true when the drag took it.
bool TrackCharViewerDrag();
void StopCharViewerScroll();
void ScrollCharViewer(int steps);
void DrawCharViewer();

KORU_FRESH_STATE(CharViewer, gCharViewerCharLabels, gCharViewerCharNames, gCharViewerCharCount, gCharViewerBodyNames,
    gCharViewerFaceNames, gCharViewerBodyCounts, gCharViewerFaceCounts, gCharViewerBackgroundLabels,
    gCharViewerBackgroundPictures, gCharViewerBackgroundCount, gCharViewerFixed, gCharViewerSelectorY,
    gCharViewerSelectorX, gCharViewerLabelOffset, gCharViewerPanelX, gCharViewerAxisButtons, gCharViewerAxisGiven,
    gCharViewerScrollMode, gCharViewerTextWinRect, gCharViewerDarkColour, gCharViewerDarkGiven, gCharViewerAxis,
    gCharViewerChar, gCharViewerBackground, gCharViewerHidden, gCharViewerUiFade, gCharViewerScrollState,
    gCharViewerScrollOffset, gCharViewerScrollPressY, gCharViewerSpriteHeight, gCharViewerTextWinOn,
    gCharViewerPictures, gCharViewerGraphs, gCharViewerLabelImages, gCharViewerLabelGraphs, gCharViewerLabelWidth,
    gCharViewerSpriteName, gCharViewerMessageLines, gCharViewerMessageStamp, gCharViewerBody, gCharViewerBodyLabels, gCharViewerFace, gCharViewerFaceLabels, gCharViewerPanelY);

}  // namespace koru::screens
