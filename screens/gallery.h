// The gallery: pages laid out by the "_view" definition entry (pictures, scene
// replays, lists, a music room, the character viewer), the list of gallery
// pictures whose positions number the seen-picture bits, and the screen that
// shows one page. The full-screen picture viewer (screens/picture_viewer.h) and
// the character viewer (screens/char_viewer.h) live inside this screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "platform/string_list.h"

namespace koru::screens {

inline constexpr int kViewPages = 10;        // pages 1-9; entry 0 is never a page
inline constexpr int kViewSets = 40;         // SET blocks (sub-pages) of a page
inline constexpr int kViewItems = 50;        // items of a SET block
inline constexpr int kViewButtons = 20;
inline constexpr int kViewPageButtons = 10;  // M0-M9
inline constexpr int kViewTabs = 40;         // P1-P40
inline constexpr int kViewTracks = 20;
inline constexpr int kViewItemFields = 500;  // fields of a picture item

enum ViewType : int32_t {
  kViewPictures = 0,
  kViewSceneReplay = 1,
  kViewList = 2,
  kViewMusicRoom = 3,
  kViewCharacterViewer = 4,
};

enum ViewItemState : int32_t { kItemNone = 0, kItemLocked = 1, kItemPartly = 2, kItemComplete = 3 };

enum ViewButton : int32_t {
  kButtonNext = 0,
  kButtonPrev = 1,
  kButtonExit = 2,
  kButtonPause = 3,
  kButtonPlay = 4,
  kButtonHide = 5,
  kButtonSp1 = 6,
  kButtonSp2 = 7,  // also TR_PREV
  kButtonTrackNext = 8,
  kButtonStop = 9,
  kButtonHelp = 10,
};

// Hit codes of the page (HitTestView): 1-50 item k; 51-69 button code - 51;
// 70-79 page button M(code - 70); 80-119 tab of sub-page code - 80; 120-136
// the character viewer's controls. Button 19 would be 70 and is never hit.
inline constexpr int kHitFirstButton = 51;
inline constexpr int kHitFirstPageButton = 70;
inline constexpr int kHitFirstTab = 80;
inline constexpr int kHitFirstCharViewer = 120;

// A rectangle x1, y1, x2, y2 (half-open); x1 -1 when not given.
struct ViewRect {
  int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};

template <typename T>
using ViewSetTable = std::array<std::array<T, kViewItems>, kViewSets>;

// --- The item model, built by OpenViewPage ---------------------------------------------

inline int32_t gViewPage = 0;
inline int32_t gViewLastPage = 0;
// The page a page button left for this one, in this visit; 0 when the gallery opened
// on this page. The character viewer's way back ("←") returns there.
inline int32_t gViewPreviousPage = 0;
inline int32_t gViewType = kViewPictures;
inline int32_t gViewSetCount = 0;
inline int32_t gViewSubPage = 0;
inline std::array<int32_t, kViewPages> gViewSubPageByPage{};
// 1 when the page header has GRA (TYPE 0-2): item values begin with a thumbnail.
inline int32_t gViewPictureFieldBase = 0;
inline std::array<int32_t, kViewItems> gViewItemX{};
inline std::array<int32_t, kViewItems> gViewItemY{};
inline int32_t gViewItemSlots = 0;  // highest item number given
inline ViewSetTable<int32_t> gViewItemStates{};
inline ViewSetTable<std::string> gViewItemTexts;       // text A
inline ViewSetTable<std::string> gViewItemCaptions;    // text B
inline ViewSetTable<std::string> gViewItemThumbnails;  // name C
inline ViewSetTable<int32_t> gViewItemSeenCounts{};
inline ViewSetTable<int32_t> gViewItemPictureCounts{};
inline int32_t gViewPictureTotal = 0;
inline int32_t gViewPictureSeenTotal = 0;
inline std::array<std::string, kViewSets> gViewSetPictures;  // GRA of each SET block
inline std::string gViewPagePictures;                        // GRA of the header
inline std::array<ViewRect, kViewButtons> gViewButtonRects;
inline std::array<ViewRect, kViewPageButtons> gViewPageButtonRects;
inline std::array<ViewRect, kViewTabs> gViewTabRects;
inline int32_t gViewTrackX = 0;
inline int32_t gViewTrackY = 0;
inline std::array<int32_t, kViewTracks> gViewTrackPictures = platform::NoHandles<kViewTracks>();
inline int32_t gViewTrackLimit = 0;  // track pictures + 1; 0 without TRACKS
inline std::array<int32_t, kViewTracks> gViewTrackLocked{};
// Where a scene replay returns, and the background before the gallery.
inline std::string gViewReturnScript;
inline int32_t gViewReturnPosition = 0;
inline int32_t gViewReturnBlockDepth = 0;
inline std::string gViewSavedBg;
inline int32_t gViewReplaying = 0;

// --- The screen ---------------------------------------------------------------------------

inline int32_t gViewBaseImage = -1, gViewHoverImage = -1, gViewThirdImage = -1;
inline int32_t gViewBaseGraph = -1, gViewHoverGraph = -1, gViewThirdGraph = -1;
inline int32_t gViewPlateImage = -1, gViewPlate2Image = -1;
inline int32_t gViewDigitImage = -1, gViewDigitGraph = -1;
inline int32_t gViewDigitWidth = 0, gViewDigitHeight = 0;  // the strip's width, a tenth of its height
inline int32_t gViewPercentMode = 0;
inline int32_t gViewCountX = 0, gViewCountY = 0;
inline int32_t gViewTotalX = -1, gViewTotalY = 0;
inline int32_t gViewThumbWidth = 0, gViewThumbHeight = 0;
inline constexpr int kViewCaptionWidth = 700;
inline constexpr int kViewCaptionHeight = 40;
inline int32_t gViewCaptionImage = -1, gViewCaptionGraph = -1;
inline int32_t gViewCaptionX = 0, gViewCaptionY = 0, gViewCaptionFontSize = 0;
inline int32_t gViewCounterType = 0, gViewCounterFontSize = 0;
inline int32_t gViewCounterFont = -1;  // SABUN_FONT: the digits and the separator
inline int32_t gViewCounterGlyphWidth = 0, gViewCounterGlyphHeight = 0;
inline int32_t gViewCounterX = 0, gViewCounterY = 0;
inline int32_t gViewLoop = 0, gViewFadeType = 0, gViewPageMusic = 0;
inline int32_t gViewHover = 0;
inline int32_t gViewPreviousHover = 0;
inline constexpr int kViewFadeFull = 16;
inline std::array<int32_t, kViewItems> gViewItemFades{};
inline std::array<int32_t, kViewTabs> gViewTabFades{};
inline std::array<int32_t, kViewPageButtons> gViewPageButtonFades{};
inline std::array<int32_t, kViewButtons> gViewButtonFades{};
inline int32_t gViewCurrentTrack = 0;
inline std::array<int32_t, kViewTracks> gViewTrackGraphs = platform::NoHandles<kViewTracks>();
inline int32_t gViewBlinkCounter = 0;

// --- The definition -----------------------------------------------------------------------

// The marks a picture name may carry in a picture item: "↑", "↓", "→", "←", "□",
// "◎", "○" (Shift-JIS).
inline constexpr const char* kPictureMarks[] = {"\x81\xaa", "\x81\xab", "\x81\xa8", "\x81\xa9",
                                                "\x81\xa0", "\x81\x9d", "\x81\x9b"};
// The name with the first occurrence of each of the seven marks removed.
std::string RemovePictureMarks(const std::string& name);

// The walk that numbers the picture items' pictures: every page the gallery can open,
// in file order, read as the page reader reads it (the same TYPE, field base and SET
// blocks). The start-up list, the unlock and the page's seen counts all come from it,
// so a picture's bit is the same wherever it is looked at.
struct ViewEntryWalk {
  std::vector<std::string> pictures;  // every picture, marks removed, in order
  std::vector<int32_t> replayFlags;   // the flag of every scene-replay item
  std::vector<int32_t> firstBitByLine;  // per line: the first bit of its picture item, -1 none
};
ViewEntryWalk WalkViewEntry(const platform::StringList& lines);

// Steps of OpenViewPage on the entry's lines: the page chosen (0 the one opened
// last) and read into the item model. False when the entry has no such page.
bool ReadViewDefinitionPage(const platform::StringList& lines, int page);

// The gallery lists, once at start-up.
void BuildCgNameList();
// Opens gallery page `page` (the script command VIEWER; 0 the page opened last).
void OpenViewPage(int page);
// Every gallery picture marked seen and every item flag set (FULLOPEN).
void UnlockAllGallery();
// The end of a scene replay started from the gallery: back to its page.
void ReturnFromReplayToView();
// True while the replay under way (SysSlot::PlayState 2) is a scene chosen in the gallery.
bool GalleryReplayRuns();

// --- The screen's operations ------------------------------------------------------------

// The end of OpenViewPage: music, the character viewer, the page pictures, and the
// game in gallery mode.
void SetUpViewScreen();
// The page pictures of the current sub-page with thumbnails, plates and counters.
void BuildViewPageImage();
int HitTestView(int x, int y);
void HandleViewClick(int buttons);
void TrackViewHover();
void HandleViewWheel();
void StopViewScroll();
void StepViewScroll();
void DrawViewScreen();
// A number in `digits` places (1-4; any other count means 3) from the PER_NUM strip.
void DrawViewDigits(int value, int digits, int x, int y);
// Makes the page's graphs again from their soft images (and closes the picture viewer).
void RebuildViewGraphs();
void CloseView();

KORU_FRESH_STATE(Gallery, gViewPage, gViewLastPage, gViewPreviousPage, gViewType, gViewSetCount, gViewSubPage,
    gViewSubPageByPage, gViewPictureFieldBase, gViewItemX, gViewItemY, gViewItemSlots, gViewItemStates, gViewItemTexts,
    gViewItemCaptions, gViewItemThumbnails, gViewItemSeenCounts, gViewItemPictureCounts, gViewPictureTotal,
    gViewPictureSeenTotal, gViewSetPictures, gViewPagePictures, gViewButtonRects, gViewPageButtonRects, gViewTabRects,
    gViewTrackX, gViewTrackY, gViewTrackPictures, gViewTrackLimit, gViewTrackLocked, gViewReturnScript,
    gViewReturnPosition, gViewReturnBlockDepth, gViewSavedBg, gViewReplaying, gViewBaseImage, gViewBaseGraph,
    gViewPlateImage, gViewDigitImage, gViewDigitWidth, gViewPercentMode, gViewCountX, gViewTotalX, gViewThumbWidth,
    gViewCaptionImage, gViewCaptionX, gViewCounterType, gViewCounterFont, gViewCounterGlyphWidth, gViewCounterX,
    gViewLoop, gViewHover, gViewPreviousHover, gViewItemFades, gViewTabFades, gViewPageButtonFades, gViewButtonFades,
    gViewCurrentTrack, gViewTrackGraphs, gViewBlinkCounter, gViewCaptionFontSize, gViewCaptionGraph, gViewCaptionY, gViewCountY, gViewCounterFontSize, gViewCounterGlyphHeight, gViewCounterY, gViewDigitGraph, gViewDigitHeight, gViewFadeType, gViewHoverGraph, gViewHoverImage, gViewPageMusic, gViewPlate2Image, gViewThirdGraph, gViewThirdImage, gViewThumbHeight, gViewTotalY);

}  // namespace koru::screens
