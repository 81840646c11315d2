// The gallery screen: one page of the "_view" entry with its items, plates,
// counters, buttons, tabs, page buttons, fading highlights and caption, the music
// controls, scene replays and the way back from them.
#include "screens/gallery.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/background.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "screens/backlog.h"
#include "screens/char_viewer.h"
#include "screens/picture_viewer.h"
#include "screens/replay_start.h"
#include "screens/scene_reset.h"
#include "screens/system_menu.h"
#include "script/debug_font.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankS;
namespace S = state::SysSlot;

constexpr int kMusicFadeStep = 500;
constexpr int kBlinkPeriod = 64;
constexpr int kReplayTransition = 3;
constexpr int kCloseTransition = 1;
constexpr uint32_t kCounterWhite = 0xFFFFFFFF;
constexpr uint32_t kCounterSilver = 0xFFC0C0C0;
constexpr uint32_t kCaptionWhite = 0xFFFFFF;

// A rectangle whose x1 is negative counts as absent and is never hit; the right and bottom edges
// are outside, so with {10, 10, 20, 20} the point (20, 15) misses.
bool Inside(const ViewRect& r, int x, int y) {
  return r.x1 >= 0 && x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

// Item k's rectangle: its corner and THM_SIZE.
ViewRect ItemRect(int k) {
  // Right and bottom are summed in 64 bits before ScreenCoordinate turns them back into an int, so
  // a corner near the int range plus THM_SIZE does not overflow.
  const auto i = static_cast<std::size_t>(k);
  const int x = gViewItemX[i], y = gViewItemY[i];
  return {x, y, presentation::ScreenCoordinate(int64_t{x} + gViewThumbWidth),
          presentation::ScreenCoordinate(int64_t{y} + gViewThumbHeight)};
}

int32_t ItemState(int k) {
  // The sub-page is clamped to the sets that exist, so a stray gViewSubPage reads the first or
  // last set rather than outside the table.
  const int sub = std::clamp(gViewSubPage, 0, kViewSets - 1);
  return gViewItemStates[static_cast<std::size_t>(sub)][static_cast<std::size_t>(k)];
}

// Only partly or fully seen items answer the pointer and get a thumbnail; locked and empty ones do
// not.
bool Available(int k) {
  const int32_t s = ItemState(k);
  return s == kItemPartly || s == kItemComplete;
}

int X0() { return state::gDrawOriginX; }
int Y0() { return state::gDrawOriginY; }

void ReleaseImage(int32_t& soft, int32_t& graph) {
  platform::KitReleaseGraph(graph);
  platform::KitReleaseSoftImage(soft);
}

// --- The page pictures ----------------------------------------------------------------------

const std::string& PicturesInUse() {
  // The music room always uses the page's pictures. With a picture field base of 1, a set's own
  // pictures win and an empty entry falls back to the page's. Otherwise the set's own entry is
  // used even when it is empty.
  const std::string& own = gViewSetPictures[static_cast<std::size_t>(std::clamp(gViewSubPage, 0, kViewSets - 1))];
  if (gViewType == kViewMusicRoom) return gViewPagePictures;
  if (gViewPictureFieldBase == 1) return own.empty() ? gViewPagePictures : own;
  return own;
}

void LoadPagePictures() {
  // The three pictures are released first, so a set switch never leaves the previous set's
  // pictures behind. Fields 0 to 2 name the base, hover and third pictures, and an empty field
  // loads nothing into that slot.
  ReleaseImage(gViewBaseImage, gViewBaseGraph);
  ReleaseImage(gViewHoverImage, gViewHoverGraph);
  ReleaseImage(gViewThirdImage, gViewThirdGraph);
  const std::vector<std::string> names = resources::GetParamFields(PicturesInUse(), 3);
  int32_t* softs[] = {&gViewBaseImage, &gViewHoverImage, &gViewThirdImage};
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (!names[f].empty()) *softs[f] = resources::LoadPicture(names[f]);
  }
}

int Percentage() {
  // Rounds down, in 64 bits so the product cannot overflow: 7 seen of 9 gives 700 / 9 = 77. A
  // total of 0 gives 0 instead of dividing by zero.
  return gViewPictureTotal == 0 ? 0 : static_cast<int>(int64_t{gViewPictureSeenTotal} * 100 / gViewPictureTotal);
}

void DrawCounter(int k) {
  const int sub = std::clamp(gViewSubPage, 0, kViewSets - 1);
  const int seen = gViewItemSeenCounts[static_cast<std::size_t>(sub)][static_cast<std::size_t>(k)];
  const int count = gViewItemPictureCounts[static_cast<std::size_t>(sub)][static_cast<std::size_t>(k)];
  // With a glyph sheet the text is "seen:count", because ':' follows '9' in ASCII and so maps to
  // glyph 10. For example "3:12" takes glyphs 3, 10, 1 and 2, and glyph n starts n glyph heights
  // into the sheet.
  const bool font = gViewCounterFont >= 0 && gViewCounterGlyphHeight > 0;
  char text[32];
  std::snprintf(text, sizeof text, font ? "%d:%d" : "%d/%d", seen, count);
  const int length = static_cast<int>(std::char_traits<char>::length(text));
  const int advance = font ? gViewCounterGlyphWidth : 8;
  const int itemX = gViewItemX[static_cast<std::size_t>(k)], itemY = gViewItemY[static_cast<std::size_t>(k)];
  // Counter type 1 starts at the item's left edge. Any other type right-aligns the text to end at
  // item X plus COUNTER X: item at 100, COUNTER X 80, "3/12" at 8 pixels a character gives 100 +
  // 80 - 32 = 148.
  const int x = gViewCounterType == 1
                    ? itemX
                    : presentation::ScreenCoordinate(int64_t{itemX} + gViewCounterX - int64_t{advance} * length);
  const int y = presentation::ScreenCoordinate(int64_t{itemY} + gViewCounterY);
  if (font) {
    for (int i = 0; i < length; ++i) {
      const int glyph = text[i] - '0';
      if (glyph < 0 || glyph > 10) continue;  // only digits and the separator have a glyph
      presentation::AlphaPasteSoftImageRect(gViewBaseImage, x + i * advance, y, gViewCounterGlyphHeight, advance,
                                            glyph * gViewCounterGlyphHeight, 0, gViewCounterFont);
    }
    return;
  }
  // The text counter is white once every picture of the item is seen and silver before that. It is
  // written into both the base and hover pictures so it stays visible while the item is
  // highlighted; the glyph counter goes into the base picture only.
  const uint32_t colour = seen == count ? kCounterWhite : kCounterSilver;
  for (const int32_t soft : {gViewBaseImage, gViewHoverImage}) {
    if (gViewCounterFontSize != 0) {
      script::DrawScaledStringToSoftImage(text, x, y, gViewCounterFontSize, soft, colour);
    } else {
      // The fixed font's draw leaves two characters of its width unused, hence 16 pixels more than
      // the text needs.
      script::DrawDebugText(text, x, y, soft, colour, 8 * length + 16);
    }
  }
}

void DrawItemsIntoPictures() {
  const int sub = std::clamp(gViewSubPage, 0, kViewSets - 1);
  // With field base 1, each available item's thumbnail goes into the base picture as a grey copy
  // and is blended as it is into the hover and third pictures. A thumbnail that fails to load
  // (negative) is skipped.
  if (gViewPictureFieldBase == 1) {
    for (int k = 0; k < kViewItems; ++k) {
      if (!Available(k)) continue;
      const int thumbnail =
          presentation::LoadPictureCached(gViewItemThumbnails[static_cast<std::size_t>(sub)][static_cast<std::size_t>(k)]);
      if (thumbnail < 0) continue;
      const int x = gViewItemX[static_cast<std::size_t>(k)], y = gViewItemY[static_cast<std::size_t>(k)];
      presentation::GreyCopySoftImage(gViewBaseImage, x, y, 0, thumbnail);
      presentation::AlphaBlendSoftImage(gViewHoverImage, x, y, thumbnail);
      presentation::AlphaBlendSoftImage(gViewThirdImage, x, y, thumbnail);
    }
  }
  if (gViewType == kViewMusicRoom) {
    // In the music room every item of set 0 is marked partly seen, so all items answer clicks. It
    // returns before plates and counters, which this room does not draw.
    gViewItemStates[0].fill(kItemPartly);
    return;
  }
  for (int k = 0; k < kViewItems; ++k) {
    const int32_t s = ItemState(k);
    const int x = gViewItemX[static_cast<std::size_t>(k)], y = gViewItemY[static_cast<std::size_t>(k)];
    // Locked items get the plate on the base picture only. Partly seen ones get the second plate
    // on all three pictures, so it shows when hovered too. Complete items get no plate, and
    // counters go on every item that is not empty.
    if (s == kItemLocked) {
      presentation::AlphaBlendSoftImage(gViewBaseImage, x, y, gViewPlateImage);
    } else if (s == kItemPartly) {
      for (const int32_t soft : {gViewBaseImage, gViewHoverImage, gViewThirdImage}) {
        presentation::AlphaBlendSoftImage(soft, x, y, gViewPlate2Image);
      }
    }
    if (s != kItemNone && gViewCounterType != 0) DrawCounter(k);
  }
}

// --- Music ------------------------------------------------------------------------------------

void PlayTrack(int track) {
  // The track is recorded before it plays, so PlayOrStop and the step buttons know where to go on
  // from.
  gViewCurrentTrack = track;
  sound::PlayBgm(track);
}

void PauseOrResume() {
  // Pausing only from playing and resuming only from paused; a stopped stream is left alone.
  if (sound::gStreamPlayState == sound::kStreamPlaying) {
    sound::PauseAllSound();
  } else if (sound::gStreamPlayState == sound::kStreamPaused) {
    sound::ResumeAllSound();
  }
}

void PlayOrStop() {
  switch (sound::gStreamPlayState) {
    // Stopped starts the last track played, or track 1 when none has been; playing stops through
    // PlayBgm(0); a paused stream resumes.
    case sound::kStreamStopped: PlayTrack(gViewCurrentTrack != 0 ? gViewCurrentTrack : 1); break;
    case sound::kStreamPlaying: sound::PlayBgm(0); break;
    default: sound::ResumeAllSound(); break;
  }
}

// The music room's NEXT (+1) and PREV (-1) over its item numbers.
void StepMusicRoom(int direction) {
  // Wraps over the item slots: with 12 slots, 12 + 1 gives 1 and 1 - 1 gives 12. From track 0,
  // NEXT gives 1.
  if (gViewItemSlots < 1) return;
  int track = gViewCurrentTrack + direction;
  if (track > gViewItemSlots) track = 1;
  if (track < 1) track = gViewItemSlots;
  PlayTrack(track);
}

// TR_NEXT (+1) and TR_PREV (-1): the next track that is not locked, wrapping round.
void StepTrack(int direction) {
  // TRACKS counts one past the last track, so a limit of 6 gives tracks 1 to 5. A track outside
  // that range starts just beyond an end, so the first step lands on track 1 going forward or on
  // the last track going back. Each track is tried at most once, the current one last, and if all
  // are locked nothing plays.
  const int tracks = std::min(gViewTrackLimit - 1, kViewTracks);
  if (tracks < 1) return;
  int track = gViewCurrentTrack;
  if (track < 1 || track > tracks) track = direction > 0 ? 0 : tracks + 1;
  for (int n = 0; n < tracks; ++n) {
    track += direction;
    if (track > tracks) track = 1;
    if (track < 1) track = tracks;
    if (gViewTrackLocked[static_cast<std::size_t>(track - 1)] == 0) {
      PlayTrack(track);
      return;
    }
  }
}

// --- Clicks -----------------------------------------------------------------------------------

void StartReplay(int k) {
  // An item's text is "script.label" or just "script": "sc01.start" starts "sc01" and then jumps
  // to "start".
  const std::string& text =
      gViewItemTexts[static_cast<std::size_t>(std::clamp(gViewSubPage, 0, kViewSets - 1))][static_cast<std::size_t>(k)];
  const std::size_t dot = text.find('.');
  const std::string name = text.substr(0, dot);
  const std::string label = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // Taken before StartScript so ReturnFromReplayToView can put the block depth back as it was on
  // the page.
  const int32_t blockDepth = script::gBlockDepth;
  // A scene that cannot be started leaves the page as it is, rather than closing it
  // and running on behind VIEWER as though a replay ran.
  if (script::StartScript(name, 1) != 0) return;
  ClearBacklog();
  sound::FadeOutBgm(kMusicFadeStep);
  CloseView();
  // Set after CloseView, which resets PlayState and gViewReplaying to 0; set before it, they would
  // be lost.
  gVarBankS[S::PlayState] = 2;
  gViewReturnBlockDepth = blockDepth;
  gVarBankS[S::MessageWindowShown] = 0;
  gViewReplaying = 1;
  StopSkipAndAutoForReplay();
  if (!label.empty()) script::JumpToLabel(label);
  presentation::SetBackground("S000", kReplayTransition);
  ShowEndReplayMenuItem(1);
  // The menu follows the replay, as a tree's replay has it, not the gallery left.
  UpdateWindowMenuState(0);
}

// Another page of this visit, as its page button shows it; the page left is the way back.
void ShowViewPage(int page) {
  // Both values are read before CloseView and OpenViewPage run. When the page really changes, the
  // page left becomes the way back; a click on the page already shown keeps the earlier way back.
  // For example, on page 2 reached from 0, clicking page 2 keeps 0.
  const int32_t from = gViewPage, before = gViewPreviousPage;
  CloseView();
  OpenViewPage(page);
  gViewPreviousPage = gViewPage != from ? from : before;
}

void ClickItem(int k) {
  // The hover is cleared so the item does not stay lit. Items count from 1 for the picture viewer
  // and for tracks.
  gViewHover = 0;
  switch (gViewType) {
    case kViewPictures: OpenPictureViewer(k + 1); break;
    case kViewSceneReplay: StartReplay(k); break;
    case kViewMusicRoom: PlayTrack(k + 1); break;
    default: break;
  }
}

void ClickButton(int button) {
  if (gViewType == kViewMusicRoom) {
    switch (button) {
      case kButtonNext: StepMusicRoom(1); break;
      case kButtonPrev: StepMusicRoom(-1); break;
      case kButtonExit:
        // Unlike EXIT on the other pages, the music room stops its music at once instead of fading
        // it.
        sound::PlayBgm(0);
        CloseView();
        break;
      case kButtonPause: PauseOrResume(); break;
      case kButtonPlay: PlayOrStop(); break;
      case kButtonStop: sound::PlayBgm(0); break;
      default: break;
    }
    return;
  }
  switch (button) {
    case kButtonNext:
    case kButtonPrev:
      if (gViewSetCount < 1) return;
      // Adding count - 1 steps back one set without a negative remainder: with 3 sets, PREV from
      // set 0 gives (0 + 2) % 3 = 2.
      gViewSubPage = (gViewSubPage + (button == kButtonNext ? 1 : gViewSetCount - 1)) % gViewSetCount;
      BuildViewPageImage();
      break;
    case kButtonExit:
      // The character viewer's way back leads to the page it was reached from; opened
      // on its own, it leaves the gallery as EXIT does elsewhere.
      if (gViewType == kViewCharacterViewer && gViewPreviousPage != 0) {
        ShowViewPage(gViewPreviousPage);
        break;
      }
      sound::FadeOutBgm(kMusicFadeStep);
      CloseView();
      break;
    case kButtonPause: PauseOrResume(); break;
    case kButtonPlay: PlayOrStop(); break;
    case kButtonStop: sound::PlayBgm(0); break;
    case kButtonHide:
      if (gViewType == kViewCharacterViewer) gCharViewerHidden = 1;
      break;
    case kButtonSp2: StepTrack(-1); break;
    case kButtonTrackNext: StepTrack(1); break;
    default: break;  // BTN_SP1, BTN_SP2 and HELP have nothing to do on these pages
  }
}

// --- Drawing ----------------------------------------------------------------------------------

void CopyRect(const ViewRect& r, int graph, int opacity) {
  // Skips an absent rectangle or a missing graph. The graphs are page-sized, so the part is cut
  // from the rectangle's own place and drawn there offset by the draw origin, its opacity capped
  // at 255.
  if (r.x1 < 0 || graph < 0) return;
  platform::KitSetBlendMode(1, std::min(opacity, 255));
  platform::KitDrawGraphPart(presentation::ScreenCoordinate(int64_t{X0()} + r.x1),
                             presentation::ScreenCoordinate(int64_t{Y0()} + r.y1), r.x1, r.y1,
                             presentation::ScreenCoordinate(int64_t{r.x2} - r.x1),
                             presentation::ScreenCoordinate(int64_t{r.y2} - r.y1), graph, 1, 0);
}

// A hovered target lights fully; one left fades by `step` a frame (at once with FADETYPE 1).
void DrawHighlight(const ViewRect& r, bool hovered, int32_t& fade, int step, int source) {
  // A hovered target is set to full fade and drawn opaque. Once left, it is drawn at 16 times its
  // fade and then lowered: with fade 10 and step 2 it shows at 160, then at 128 the next frame.
  if (r.x1 < 0) return;
  if (hovered) {
    fade = kViewFadeFull;
    CopyRect(r, source, 255);
    return;
  }
  if (fade <= 0) return;
  CopyRect(r, source, 16 * fade);
  fade = gViewFadeType == 1 ? 0 : std::max(fade - step, 0);
}

void DrawCounts() {
  if (gViewType != kViewPictures && gViewType != kViewSceneReplay) return;
  // Percent mode 1 was already drawn into the base picture as a "percentNNN" picture. A negative
  // TOTAL X shows the percentage in three digits; otherwise seen and total are both padded to the
  // total's width, so a total of 250 pads seen 7 to "  7".
  if (gViewCountX > 0 && gViewPercentMode == 0) {
    if (gViewTotalX < 0) {
      DrawViewDigits(Percentage(), 3, gViewCountX, gViewCountY);
    } else {
      const int digits = gViewPictureTotal >= 1000 ? 4 : gViewPictureTotal >= 100 ? 3 : gViewPictureTotal >= 10 ? 2 : 1;
      DrawViewDigits(gViewPictureSeenTotal, digits, gViewCountX, gViewCountY);
      DrawViewDigits(gViewPictureTotal, digits, gViewTotalX, gViewTotalY);
    }
  }
  // The caption is drawn whenever its X is set, even blank, because WriteCaption clears it when no
  // item is hovered.
  if (gViewCaptionX != 0 && gViewCaptionGraph >= 0) {
    platform::KitDrawGraph(presentation::ScreenCoordinate(int64_t{X0()} + gViewCaptionX),
                           presentation::ScreenCoordinate(int64_t{Y0()} + gViewCaptionY), gViewCaptionGraph, 1);
  }
}

// With TRACKS, the picture of the track playing.
void DrawTrackPicture() {
  const int track = gViewCurrentTrack;
  // Only tracks 1 to limit - 1 that also fit the track table have a picture.
  if (gViewTrackLimit > 0 && track >= 1 && track < gViewTrackLimit && track <= kViewTracks) {
    const int graph = gViewTrackGraphs[static_cast<std::size_t>(track - 1)];
    if (graph >= 0) {
      platform::KitDrawGraph(presentation::ScreenCoordinate(int64_t{X0()} + gViewTrackX),
                             presentation::ScreenCoordinate(int64_t{Y0()} + gViewTrackY), graph, 1);
    }
  }
}

void DrawMusicRoomBlink() {
  // The blink follows the BGM slot rather than gViewCurrentTrack. Over each 64 frames the item's
  // opacity climbs by 8 a frame from 0 to 248 and falls back. Play or Pause stays fully lit
  // according to the stream's state.
  const int32_t playing = gVarBankS[S::CurrentBgm];
  if (gViewType != kViewMusicRoom || playing <= 0) return;
  const int phase = gViewBlinkCounter % kBlinkPeriod;
  const int p = phase < kBlinkPeriod / 2 ? phase : kBlinkPeriod - 1 - phase;
  if (playing <= kViewItems) CopyRect(ItemRect(playing - 1), gViewHoverGraph, 8 * p);
  if (sound::gStreamPlayState == sound::kStreamPlaying) CopyRect(gViewButtonRects[kButtonPlay], gViewHoverGraph, 255);
  if (sound::gStreamPlayState == sound::kStreamPaused) CopyRect(gViewButtonRects[kButtonPause], gViewHoverGraph, 255);
}

void WriteCaption() {
  // Cleared to transparent on every hover change. Pictures pages show "seen / count" and replay
  // pages show the item's caption; a hover on anything but an item leaves it empty.
  const int soft = gViewCaptionImage;
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  if (gViewHover >= 1 && gViewHover <= kViewItems) {
    const auto sub = static_cast<std::size_t>(std::clamp(gViewSubPage, 0, kViewSets - 1));
    const auto k = static_cast<std::size_t>(gViewHover - 1);
    std::string text;
    if (gViewType == kViewPictures) {
      char counts[32];
      std::snprintf(counts, sizeof counts, "%d / %d", gViewItemSeenCounts[sub][k], gViewItemPictureCounts[sub][k]);
      text = counts;
    } else {
      text = gViewItemCaptions[sub][k];
    }
    if (gViewCaptionFontSize != 0) {
      presentation::DrawLargeStringToSoftImage(text, 0, 4, soft, kCaptionWhite, gViewCaptionFontSize, gViewCaptionFontSize);
    } else {
      presentation::DrawStringToSoftImage(text, 0, 0, soft, state::gConfig.charPitch);
    }
  }
  presentation::ReplaceGraph(gViewCaptionGraph, soft);
}

}  // namespace

void SetUpViewScreen() {
  // The music room and TRACKS pages leave the music to the player; other pages start their page
  // music.
  if (gViewType != kViewMusicRoom && gViewTrackLimit == 0) sound::PlayBgm(gViewPageMusic);
  // This must run before BuildViewPageImage, which returns at once for the character viewer and
  // relies on the graphs this set-up made.
  if (gViewType == kViewCharacterViewer) SetUpCharViewer();
  BuildViewPageImage();
  platform::KitReleaseSoftImage(gViewCaptionImage);
  gViewCaptionImage = platform::KitCreateSoftImage(kViewCaptionWidth, kViewCaptionHeight);
  platform::KitFillSoftImage(gViewCaptionImage, 0, 0, 0, 0);
  presentation::ReplaceGraph(gViewCaptionGraph, gViewCaptionImage);
  gViewCurrentTrack = 0;
  gViewBlinkCounter = 0;
  gViewHover = gViewPreviousHover = 0;
  gViewButtonFades.fill(0);
  gViewTabFades.fill(0);
  gViewPageButtonFades.fill(0);
  // Set before TrackViewHover, which does nothing outside gallery mode.
  state::gGameMode = state::kModeGallery;
  UpdateWindowMenuState(3);
  TrackViewHover();
}

void BuildViewPageImage() {
  // The character viewer has no page pictures: its set-up made its graphs.
  if (gViewType == kViewCharacterViewer) return;
  {
    LoadPagePictures();
    // Remembers the set shown for this page (clamped to the page table), so the page can reopen on
    // the same set.
    gViewSubPageByPage[static_cast<std::size_t>(std::clamp(gViewPage, 0, kViewPages - 1))] = gViewSubPage;
    if (gViewPercentMode == 1) {
      char name[16];
      // The percentage picks a picture by name: 77 gives "percent077".
      std::snprintf(name, sizeof name, "percent%03d", Percentage());
      presentation::AlphaBlendSoftImage(gViewBaseImage, gViewCountX, gViewCountY, presentation::LoadPictureCached(name));
    }
    // Fades are cleared so highlights from the previous set do not carry over onto the new one.
    gViewItemFades.fill(0);
    DrawItemsIntoPictures();
  }
  RebuildViewGraphs();
}

int HitTestView(int x, int y) {
  // The order of the tests is their priority. Items give codes 1 to kViewItems, then come buttons,
  // page buttons, tabs and lastly the character viewer's own targets.
  for (int k = 0; k < kViewItems; ++k) {
    if (gViewItemX[static_cast<std::size_t>(k)] >= 0 && Available(k) && Inside(ItemRect(k), x, y)) return k + 1;
  }
  // Buttons are not hit-tested while the character viewer is hidden in a scroll mode.
  const bool buttonsHidden = gViewType == kViewCharacterViewer && gCharViewerHidden != 0 && gCharViewerScrollMode != 0;
  // Button 19 would share its code with page button M0.
  for (int k = 0; k < kHitFirstPageButton - kHitFirstButton && !buttonsHidden; ++k) {
    if (Inside(gViewButtonRects[static_cast<std::size_t>(k)], x, y)) return kHitFirstButton + k;
  }
  for (int k = 0; k < kViewPageButtons; ++k) {
    if (Inside(gViewPageButtonRects[static_cast<std::size_t>(k)], x, y)) return kHitFirstPageButton + k;
  }
  // Tabs past the SET count have no sub-page to show.
  for (int k = 0; k < std::min(gViewSetCount, kViewTabs); ++k) {
    if (Inside(gViewTabRects[static_cast<std::size_t>(k)], x, y)) return kHitFirstTab + k;
  }
  if (gViewType == kViewCharacterViewer) return HitTestCharViewer(x, y);
  return 0;
}

void HandleViewClick(int buttons) {
  // The click acts on gViewHover as TrackViewHover last set it, not on the click's own position.
  // The character viewer and an open picture viewer take the click first, and a right click leaves
  // the gallery with the music fading.
  if (state::gGameMode != state::kModeGallery) return;
  if (gViewType == kViewCharacterViewer && HandleCharViewerClick(buttons, 0)) return;
  if (gPictureViewerState != 0) {
    if ((buttons & platform::kMouseRight) != 0) {
      ClosePictureViewer();
    } else if ((buttons & platform::kMouseLeft) != 0) {
      AdvancePictureViewer();
    }
    return;
  }
  if ((buttons & platform::kMouseRight) != 0) {
    sound::FadeOutBgm(kMusicFadeStep);
    CloseView();
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0) return;
  const int hit = gViewHover;
  if (hit >= 1 && hit <= kViewItems) {
    ClickItem(hit - 1);
  } else if (hit >= kHitFirstButton && hit < kHitFirstPageButton) {
    ClickButton(hit - kHitFirstButton);
  } else if (hit >= kHitFirstPageButton && hit < kHitFirstPageButton + kViewPageButtons) {
    ShowViewPage(hit - kHitFirstPageButton);
  } else if (hit >= kHitFirstTab && hit < kHitFirstTab + kViewTabs) {
    // A tab beyond the SET count has no set to show and is ignored.
    if (hit - kHitFirstTab >= gViewSetCount) return;
    gViewSubPage = hit - kHitFirstTab;
    BuildViewPageImage();
  } else if (hit >= kHitFirstCharViewer && gViewType == kViewCharacterViewer) {
    HandleCharViewerClick(buttons, hit);
  }
}

void TrackViewHover() {
  if (state::gGameMode != state::kModeGallery) return;
  if (gViewType == kViewCharacterViewer && TrackCharViewerDrag()) return;
  if (gPictureViewerState != 0) {
    if (gPictureViewerScrolling != 0) TrackPictureViewerSpeeds();
    return;
  }
  gViewHover = HitTestView(state::gMouseX, state::gMouseY);
  // Nothing is done unless the target changed. The caption is rewritten only on the pages that
  // show it, and the hover sound plays only on entering a target, not on leaving to empty space.
  if (gViewHover == gViewPreviousHover) return;
  if (gViewType == kViewPictures || gViewType == kViewSceneReplay) WriteCaption();
  gViewPreviousHover = gViewHover;
  if (gViewHover != 0) sound::PlaySystemSound(sound::SystemSound::Hover);
}

void HandleViewWheel() {
  if (state::gGameMode != state::kModeGallery) return;
  if (gPictureViewerState != 0) {
    ZoomPictureViewer(state::gWheelSteps);
  } else if (gViewType == kViewCharacterViewer) {
    ScrollCharViewer(state::gWheelSteps);
  }
}

void StopViewScroll() {
  if (state::gGameMode == state::kModeGallery && gViewType == kViewCharacterViewer) StopCharViewerScroll();
}

// The per-tick step has nothing to move: the character viewer scrolls by the
// pointer, the picture viewer as it draws.
void StepViewScroll() {}

void DrawViewScreen() {
  if (gViewType == kViewCharacterViewer) {
    DrawCharViewer();
    return;
  }
  // Counts every frame drawn outside the character viewer; DrawMusicRoomBlink reads it.
  ++gViewBlinkCounter;
  platform::KitSetBlendMode(1, 255);
  if (gViewBaseGraph >= 0) platform::KitDrawGraph(X0(), Y0(), gViewBaseGraph, 0);
  DrawCounts();
  // The picture viewer covers the page, so the counts stay but no highlights are drawn over it.
  if (gPictureViewerState != 0) {
    DrawPictureViewer();
    platform::KitSetBlendMode(1, 255);
    return;
  }
  // Highlights come from the third picture when the page has one, else from the hover picture.
  const int source = gViewThirdGraph >= 0 ? gViewThirdGraph : gViewHoverGraph;
  DrawTrackPicture();
  for (int k = 0; k < kViewItems; ++k) {
    if (gViewItemX[static_cast<std::size_t>(k)] < 0) continue;
    DrawHighlight(ItemRect(k), gViewHover == k + 1, gViewItemFades[static_cast<std::size_t>(k)], 1, source);
  }
  for (int k = 0; k < kViewButtons; ++k) {
    DrawHighlight(gViewButtonRects[static_cast<std::size_t>(k)], gViewHover == kHitFirstButton + k,
                  gViewButtonFades[static_cast<std::size_t>(k)], 2, source);
  }
  for (int k = 0; k < kViewTabs; ++k) {
    const ViewRect& r = gViewTabRects[static_cast<std::size_t>(k)];
    // The current tab, and below it the current page button, stay fully lit under any fading
    // highlight.
    if (k == gViewSubPage) CopyRect(r, gViewHoverGraph, 255);
    DrawHighlight(r, gViewHover == kHitFirstTab + k, gViewTabFades[static_cast<std::size_t>(k)], 2, source);
  }
  if (gViewPage >= 0 && gViewPage < kViewPageButtons) {
    CopyRect(gViewPageButtonRects[static_cast<std::size_t>(gViewPage)], source, 255);
  }
  for (int k = 0; k < kViewPageButtons; ++k) {
    DrawHighlight(gViewPageButtonRects[static_cast<std::size_t>(k)], gViewHover == kHitFirstPageButton + k,
                  gViewPageButtonFades[static_cast<std::size_t>(k)], 2, source);
  }
  DrawMusicRoomBlink();
  platform::KitSetBlendMode(1, 255);
}

void DrawViewDigits(int value, int digits, int x, int y) {
  // A width outside 1 to 4 becomes 3. "%*d" pads with blanks on the left: 7 in three digits is "
  // 7". Blanks and a minus sign are skipped but still take their place, which keeps the digits
  // right-aligned; a longer value prints every digit.
  if (digits < 1 || digits > 4) digits = 3;
  char text[16];
  std::snprintf(text, sizeof text, "%*d", digits, value);
  if (gViewDigitGraph < 0 || gViewDigitHeight <= 0) return;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;  // a blank or a sign has no glyph
    platform::KitDrawGraphPart(presentation::ScreenCoordinate(int64_t{X0()} + x + int64_t{i} * gViewDigitWidth),
                               presentation::ScreenCoordinate(int64_t{Y0()} + y), 0, (text[i] - '0') * gViewDigitHeight,
                               gViewDigitWidth, gViewDigitHeight, gViewDigitGraph, 1, 0);
  }
}

void RebuildViewGraphs() {
  // Makes every graph again from the soft images the page keeps, as after a lost graphics device.
  presentation::ReplaceGraph(gViewBaseGraph, gViewBaseImage);
  presentation::ReplaceGraph(gViewHoverGraph, gViewHoverImage);
  presentation::ReplaceGraph(gViewThirdGraph, gViewThirdImage);
  presentation::ReplaceGraph(gViewDigitGraph, gViewDigitImage);
  presentation::ReplaceGraph(gViewCaptionGraph, gViewCaptionImage);
  for (int k = 0; k < kViewTracks; ++k) {
    presentation::ReplaceGraph(gViewTrackGraphs[static_cast<std::size_t>(k)], gViewTrackPictures[static_cast<std::size_t>(k)]);
  }
  if (gViewType == kViewCharacterViewer) RebuildCharViewerGraphs();
  // The viewer's picture came through the cache and is not kept: it closes.
  if (gPictureViewerState != 0) {
    platform::KitReleaseGraph(gPictureViewerGraph);
    gPictureViewerState = gPictureViewerScrolling = gPictureViewerChained = 0;
  }
}

void CloseView() {
  // The character viewer ends its own state; other pages hide the end-replay menu item.
  if (gViewType == kViewCharacterViewer) {
    CloseCharViewer();
  } else {
    ShowEndReplayMenuItem(0);
  }
  ReleaseImage(gViewCaptionImage, gViewCaptionGraph);
  ReleaseImage(gViewDigitImage, gViewDigitGraph);
  ReleaseImage(gViewBaseImage, gViewBaseGraph);
  ReleaseImage(gViewHoverImage, gViewHoverGraph);
  ReleaseImage(gViewThirdImage, gViewThirdGraph);
  platform::KitReleaseSoftImage(gViewPlateImage);
  platform::KitReleaseSoftImage(gViewPlate2Image);
  platform::KitReleaseSoftImage(gViewCounterFont);
  for (int k = 0; k < kViewTracks; ++k) {
    ReleaseImage(gViewTrackPictures[static_cast<std::size_t>(k)], gViewTrackGraphs[static_cast<std::size_t>(k)]);
  }
  platform::KitReleaseGraph(gPictureViewerGraph);
  gPictureViewerState = gPictureViewerScrolling = gPictureViewerChained = 0;
  gViewHover = gViewPreviousHover = 0;
  gViewReplaying = 0;
  // Returning to scene mode sets PlayState back to 0. StartReplay depends on this and sets 2 only
  // after CloseView.
  gVarBankS[S::MenuLock] = 2;
  state::gGameMode = state::kModeScene;
  UpdateWindowMenuState(2);
  presentation::SetBackground("S000", kCloseTransition);
  gVarBankS[S::PlayState] = 0;
}

// True only while a replay started from the gallery runs and the play state still marks it as a
// replay.
bool GalleryReplayRuns() { return gViewReplaying != 0 && gVarBankS[S::PlayState] == 2; }

void ReturnFromReplayToView() {
  // The replay's call stack and scene are dropped and skip is stopped before the return script
  // restarts. Only when that script starts are the block depth saved by StartReplay and the main
  // slot's position put back. The page reopens as it was left.
  script::gCallDepth = 0;
  ResetScene();
  gViewReplaying = 0;
  gVarBankS[S::PlayState] = 0;
  presentation::SetBackground("S000", -1);
  presentation::ClearAllSprites(kCloseTransition);
  state::gSkipActive = state::gSkipRequested = 0;
  gVarBankS[S::SkipActive] = 0;
  if (script::StartScript(gViewReturnScript, 0) == 0) {
    script::gBlockDepth = gViewReturnBlockDepth;
    gVarBankS[S::BlockDepth] = gViewReturnBlockDepth;
    script::gSlotPosition[script::ScriptSlotId::MainSlot] = gViewReturnPosition;
  }
  state::gScriptWait = state::kWaitNone;
  gVarBankS[S::MessageWindowShown] = 0;
  OpenViewPage(gViewPage);
}

}  // namespace koru::screens
