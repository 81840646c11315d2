// The sample's gallery, played through the program's own entry after the flags and
// pictures the story would have given: the picture page and its viewer (a picture
// growing from its thumbnail, a tall one scrolling under the pointer, a large one
// zoomed with the wheel, each over the whole screen), the second sub-page, a scene
// replayed and the way back, the music room, and the character viewer with a message
// file of the player's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/message_cells.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/char_viewer.h"
#include "screens/gallery.h"
#include "screens/picture_viewer.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using namespace screens;

// Places on the sample's pages ("_view" and its pictures).
constexpr int kAsideX = 320, kAsideY = 20;
constexpr int kItem1X = 116, kItem2X = 320, kItem3X = 524, kItemY = 118;
constexpr int kNextX = 420, kNextY = 396;
constexpr int kPageButtonY = 450;
constexpr int kReplayPageX = 245, kMusicPageX = 400, kCharacterPageX = 555;
constexpr int kTrack2X = 320, kTrack2Y = 230;
constexpr int kStopX = 432, kStopY = 320;
constexpr int kTextWindowX = 530, kTextWindowY = 308;
constexpr int kBodyNextX = 614, kBodyNextY = 108;
constexpr int kCharNextX = 614, kCharNextY = 56;
constexpr int kHideX = 480, kHideY = 266;
constexpr int kExitX = 570, kExitY = 266;

// Frames after the click on the tower that the scroll frame is compared at.
constexpr uint32_t kScrollFrames = 30;
constexpr uint32_t kGrowFrames = 7;

class Gallery : public SampleChapterTest {
 protected:
  enum Phase {
    kStart, kPictures, kGrowing, kSecondPicture, kClosingViewer, kTower, kTowerScrolled, kTowerEnd, kSecondSet,
    kCape, kZoomed, kCapeEnd, kReplayPage, kReplaying, kReplayBack, kMusic, kMusicPlaying, kCharacters,
    kSweater, kUnknown, kHidden, kLeaving, kDone
  };

  // The pointer goes to (x, y) first (aside by default), then the frame is compared.
  bool Compared(uint32_t presents, const std::string& reference, int x = kAsideX, int y = kAsideY) {
    return ComparedWithPointerAt(presents, "gallery", reference, x, y);
  }

  // The share of the frame just presented that still shows the picture page under an
  // opened viewer (pixels equal to the page's own picture at their place).
  double PageShownUnderTheViewer() {
    if (page_.empty()) {
      const int picture = resources::LoadPicture("GV_PAGE_CG");
      int w = 0, h = 0;
      if (platform::KitGetSoftImageSize(picture, &w, &h) != 0) return 1;
      const uint8_t* px = platform::KitGetSoftImagePixels(picture);
      for (int i = 0; i < w * h; ++i) {
        page_.push_back(uint32_t{px[4 * i]} | uint32_t{px[4 * i + 1]} << 8 | uint32_t{px[4 * i + 2]} << 16);
      }
      platform::KitDeleteSoftImage(picture);
    }
    const std::vector<uint32_t>& frame = platform::BackBuffer().pixels;
    if (frame.size() != page_.size()) return 1;
    std::size_t same = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) same += (frame[i] & 0xFFFFFFu) == page_[i];
    return static_cast<double>(same) / static_cast<double>(frame.size());
  }

  void OnPresent(uint32_t presents) {
    // A picture the viewer scrolls or zooms covers the whole screen, as a plain one does once grown.
    if (gPictureViewerState != 0 && gPictureViewerMotion != kMotionPlain) {
      pageUnderViewer_ = std::max(pageUnderViewer_, PageShownUnderTheViewer());
    }
    switch (phase_) {
      case kStart:
        if (state::gGameMode == state::kModeGallery) phase_ = kPictures;
        return;
      case kPictures:
        // Two items seen whole, the tower's scroll picture too; the counts 4 of 4 (this set).
        if (!Ready(presents) || !Compared(presents, "pictures", kItem3X, kItemY)) return;
        ClickAt(presents, kItem1X, kItemY);
        clickedAt_ = presents;
        phase_ = kGrowing;
        return;
      case kGrowing:
        // The first picture grows out of its thumbnail.
        if (gPictureViewerState == 0 || presents < clickedAt_ + 1 + kGrowFrames) return;
        if (gPictureViewerState < kPictureViewerOpened) {
          growState_ = gPictureViewerState;
          ExpectBackBufferMatches("gallery", "viewer_growing");
          phase_ = kSecondPicture;
        }
        return;
      case kSecondPicture:
        if (!Ready(presents) || gPictureViewerState != kPictureViewerOpened) return;
        ClickAt(presents, kAsideX, kAsideY);  // the lighthouse
        phase_ = kClosingViewer;
        return;
      case kClosingViewer:
        if (!Ready(presents)) return;
        if (gPictureViewerState != 0) {
          ClickAt(presents, kAsideX, kAsideY);  // past the last picture: the viewer closes
          return;
        }
        ClickAt(presents, kItem3X, kItemY);
        clickedAt_ = presents;
        phase_ = kTower;
        return;
      case kTower:
        // The tower starts at its top with the pointer 50 pixels below the middle, and
        // moves up by 4 pixels a frame.
        if (presents == clickedAt_ + kScrollFrames) {
          towerY_ = gPictureViewerY;
          towerSpeed_ = gPictureViewerSpeedY;
          ExpectBackBufferMatches("gallery", "viewer_scrolling");
          phase_ = kTowerScrolled;
        }
        return;
      case kTowerScrolled:
        if (!Ready(presents)) return;
        ClickAt(presents, kAsideX, kAsideY);  // ends the scroll and the item
        phase_ = kTowerEnd;
        return;
      case kTowerEnd:
        if (!Ready(presents) || gPictureViewerState != 0) return;
        ClickAt(presents, kNextX, kNextY);
        phase_ = kSecondSet;
        return;
      case kSecondSet:
        // The lantern is seen, its companion not: the ribbon of a partly seen item.
        if (!Ready(presents) || !Compared(presents, "pictures_second_set")) return;
        ClickAt(presents, kItem1X, kItemY);
        phase_ = kCape;
        return;
      case kCape:
        // The cape opens whole (zoom 500, the screen's width); two notches down zoom it to 700.
        if (!Ready(presents) || gPictureViewerState == 0) return;
        capeZoom_ = gPictureViewerZoom;
        backend_->Queue({presents, Kind::Wheel, -1, 0});
        backend_->Queue({presents + 1, Kind::Wheel, -1, 0});
        busyUntil_ = presents + 4;
        phase_ = kZoomed;
        return;
      case kZoomed:
        if (!Ready(presents)) return;
        zoomed_ = gPictureViewerZoom;
        ExpectBackBufferMatches("gallery", "viewer_zoomed");
        ClickAt(presents, kAsideX, kAsideY);  // the same picture at 100 %
        phase_ = kCapeEnd;
        return;
      case kCapeEnd:
        if (!Ready(presents)) return;
        if (gPictureViewerState != 0) {
          actualSize_ = gPictureViewerZoom;
          ClickAt(presents, kAsideX, kAsideY);
          return;
        }
        ClickAt(presents, kReplayPageX, kPageButtonY);
        phase_ = kReplayPage;
        return;
      case kReplayPage:
        if (!Ready(presents) || state::gGameMode != state::kModeGallery) return;
        // The morning was not taken: its scene is locked.
        if (!Compared(presents, "replay", kItem2X, kItemY)) return;
        ClickAt(presents, kItem2X, kItemY);
        phase_ = kReplaying;
        return;
      case kReplaying:
        if (state::gGameMode == state::kModeScene && state::gVarBankS[state::SysSlot::PlayState] == 2) replayed_ = true;
        if (replayed_ && state::gGameMode == state::kModeGallery) {
          phase_ = kReplayBack;
          return;
        }
        AnswerPageWaits(presents);
        return;
      case kReplayBack:
        // Back on the same page, as it was.
        if (!Ready(presents) || !Compared(presents, "replay", kItem2X, kItemY)) return;
        returnedPage_ = gViewPage;
        ClickAt(presents, kMusicPageX, kPageButtonY);
        phase_ = kMusic;
        return;
      case kMusic:
        if (!Ready(presents) || gViewType != kViewMusicRoom) return;
        ClickAt(presents, kTrack2X, kTrack2Y);
        phase_ = kMusicPlaying;
        return;
      case kMusicPlaying:
        if (!Ready(presents)) return;
        if (track_ == 0) {
          track_ = gViewCurrentTrack;
          requestedMusic_ = state::gVarBankS[state::SysSlot::RequestedBgm];
          // Stopped, the page shows the same whether or not a sound device plays it.
          ClickAt(presents, kStopX, kStopY);
          busyUntil_ = presents + 2 * kViewFadeFull;  // and the highlights gone out
          return;
        }
        if (!Compared(presents, "music")) return;
        ClickAt(presents, kCharacterPageX, kPageButtonY);
        phase_ = kCharacters;
        return;
      case kCharacters:
        if (!Ready(presents) || gViewType != kViewCharacterViewer) return;
        if (gCharViewerTextWinOn == 0) {
          // The viewer opens on its choice: the four rows' labels, no window yet.
          if (!openedSeen_ && !Compared(presents, "characters_opened")) return;
          openedSeen_ = true;
          ClickAt(presents, kTextWindowX, kTextWindowY);
          return;
        }
        if (!helpSeen_) {
          // No message file of the player's yet: the built-in help, its name and its
          // two lines whole inside the window.
          if (!Compared(presents, "characters_help")) return;
          helpSeen_ = true;
          helpGlyphs_ = GlyphsByLine();
          helpTitleWidth_ = TitleInkWidth();
          WriteMessageFile("澪\n灯台の灯を、今夜はわたしがともす。\nおじいちゃん、見ていてね。\n");
          return;
        }
        if (!Compared(presents, "characters")) return;
        ClickAt(presents, kBodyNextX, kBodyNextY);
        phase_ = kSweater;
        return;
      case kSweater:
        if (!Ready(presents) || !Compared(presents, "characters_sweater")) return;
        ClickAt(presents, kCharNextX, kCharNextY);
        phase_ = kUnknown;
        return;
      case kUnknown:
        // The keeper of the light is met on the other way: "？？？" and no one standing.
        if (!Ready(presents) || !Compared(presents, "characters_unknown")) return;
        ClickAt(presents, kHideX, kHideY);
        phase_ = kHidden;
        return;
      case kHidden:
        if (!Ready(presents) || gCharViewerUiFade != 100) return;
        if (!Compared(presents, "characters_hidden")) return;
        ClickAt(presents, kAsideX, kAsideY);  // shows the controls again
        phase_ = kLeaving;
        return;
      case kLeaving:
        if (!Ready(presents)) return;
        if (gViewType == kViewCharacterViewer) {
          if (gCharViewerHidden == 0 && gCharViewerUiFade == 0) ClickAt(presents, kExitX, kExitY);
          return;
        }
        // "←" closed the viewer: the music room it was reached from is back; a right
        // click leaves the gallery.
        if (state::gGameMode == state::kModeGallery) {
          if (backPage_ == 0) {
            backPage_ = gViewPage;
            ClickAt(presents, kAsideX, kAsideY, platform::kMouseRight);
          }
          return;
        }
        phase_ = kDone;
        Close(presents);
        return;
      case kDone:
        return;
    }
  }

  // The glyphs of each line of the message window, in line order.
  static std::vector<int> GlyphsByLine() {
    std::vector<int> glyphs;
    for (int i = 0; i < presentation::gCellCount; ++i) {
      const int32_t line = presentation::gCellLines[static_cast<std::size_t>(i)];
      if (line < 1) continue;
      if (glyphs.size() < static_cast<std::size_t>(line)) glyphs.resize(static_cast<std::size_t>(line), 0);
      ++glyphs[static_cast<std::size_t>(line - 1)];
    }
    return glyphs;
  }
  // The width from the first to the last column with ink on the viewer's name plate.
  static int TitleInkWidth() {
    const int soft = gCharViewerPictures[kCvTitle];
    int w = 0, h = 0;
    if (platform::KitGetSoftImageSize(soft, &w, &h) != 0) return 0;
    const uint8_t* px = platform::KitGetSoftImagePixels(soft);
    int first = w, last = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (px[(y * w + x) * 4 + 3] == 0) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return last - first + 1;
  }

  // The player's message file beside the game, in Shift-JIS.
  void WriteMessageFile(const std::string& utf8) {
    const std::string name = platform::SjisPathToUtf8(kCharViewerMessageFile);
    std::ofstream(name, std::ios::binary) << platform::Utf8ToSjis(utf8).value_or(utf8);
  }

  Phase phase_ = kStart;
  uint32_t clickedAt_ = 0;
  int growState_ = 0;
  int towerY_ = 1, towerSpeed_ = 0;
  int capeZoom_ = 0, zoomed_ = 0, actualSize_ = 0;
  std::vector<uint32_t> page_;  // the picture page, 0xRRGGBB
  double pageUnderViewer_ = 0;
  bool replayed_ = false;
  int returnedPage_ = 0, track_ = 0, requestedMusic_ = 0;
  bool openedSeen_ = false, helpSeen_ = false;
  std::vector<int> helpGlyphs_;
  int helpTitleWidth_ = 0, backPage_ = 0;
};

TEST_F(Gallery, PagesViewerReplayMusicAndCharacters) {
  // The flags and pictures of the story's way through the lighthouse, to its end.
  ASSERT_NO_FATAL_FAILURE(
      StartWith("!E100=1\n!E101=1\n!E102=1\n*GRA_ENTRY HARBOUR\n*GRA_ENTRY LIGHTHOUSE\n*GRA_ENTRY #DESK_LETTER\n"
                "*GRA_ENTRY GV_TOWER\n*GRA_ENTRY GV_CAPE\n*GRA_ENTRY GV_LANTERN\n*JMP gallery\n"));
  state::gTitleMode = 0;  // as a program starts; an earlier test may have left the extras' mode
  EXPECT_EQ(Run([this](uint32_t presents) { OnPresent(presents); }), 0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(phase_, kDone);

  EXPECT_GT(growState_, 1);
  EXPECT_LT(growState_, kPictureViewerOpened);
  EXPECT_EQ(towerSpeed_, -4);
  EXPECT_LT(towerY_, 0);
  EXPECT_EQ(capeZoom_, 500);
  EXPECT_EQ(zoomed_, 700);
  EXPECT_EQ(actualSize_, 1000);
  EXPECT_LT(pageUnderViewer_, 0.01);
  EXPECT_TRUE(replayed_);
  EXPECT_EQ(returnedPage_, 2);
  EXPECT_EQ(track_, 2);
  EXPECT_EQ(requestedMusic_, 2);
  EXPECT_EQ(sceneS_[state::SysSlot::RequestedBgm], 0);  // STOP
  // The help in the sample's 23-column window: its first line broken after
  // 「フォルダに」, no character alone (the reference frame shows the three lines
  // raised clear of the frame); its name whole (ten characters at a 24-pixel pitch).
  EXPECT_EQ(helpGlyphs_, (std::vector<int>{11, 13, 23}));
  EXPECT_GT(helpTitleWidth_, 9 * 24);
  EXPECT_EQ(backPage_, 3);
  // Closing the gallery went on behind VIEWER, not into it again.
  EXPECT_NE(state::gGameMode, state::kModeGallery);
}

}  // namespace
}  // namespace koru::test
