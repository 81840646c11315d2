// SCROLL and BG_ANIM through compiled scripts on the headless clock: the
// scroll's presents and the view it leaves, a held button or a closed window
// ending it, the sound and the window's messages taken each pass; the frame
// animation's digit width, its 33 ms frames and its loop, its own width beside
// a full-screen sequence, a missing sequence, and its stop.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/menu.h"
#include "presentation/background.h"
#include "presentation/bg_animation.h"
#include "presentation/movies.h"
#include "presentation/picture_cache.h"
#include "screens/backlog.h"
#include "screens/graphics_restore.h"
#include "screens/system_menu.h"
#include "state/display.h"
#include "support/scratch_saves.h"
#include "tests/core/interpreter_support.h"
#include "tests/resources/resource_fixtures.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

constexpr int kW = 64, kH = 48;
const std::string kMissing = "\x20\x82\xaa\x82\xc8\x82\xa2";  // " がない"

// Scroll pictures: every pixel tells where it lies, red x and green y.
uint32_t PicturePixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8; }

int LoadScrollPicture(std::string_view name) {
  int w = 0, h = 0;
  // A name beginning with "S" is a picture all the same.
  if (name == "TALL" || name == "STEEP_TALL") {
    w = kW, h = 144;
  } else if (name == "WIDE") {
    w = 192, h = kH;
  } else if (name == "LITTLE") {
    w = 32, h = 24;
  } else {
    return -1;
  }
  const int soft = platform::KitCreateSoftImage(w, h);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 4) {
      const uint32_t c = PicturePixel(x, y);
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 0xFF;
    }
  }
  return soft;
}

class ScrollCommandTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    state::gScreenWidth = kW;
    state::gScreenHeight = kH;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    presentation::gPictureLoader = LoadScrollPicture;
    presentation::LoadPictureCached("");
    backend_->SetPresentHook([this](uint32_t) {
      const auto& f = backend_->LastFrame();
      corners_.push_back(f.empty() ? 0 : f[0]);
      menuEnabled_.push_back(MenuEnabled());
    });
  }
  static bool MenuEnabled(const char* name = screens::kItemSave) {
    for (const platform::MenuItem& item : platform::MenuItems()) {
      if (item.name == name) return item.enabled;
    }
    return false;
  }
  // A frame file of one colour (the loader reads it by its contents, whatever its name says).
  void FrameFile(const std::string& name, uint32_t rgb) { WriteFrameFile(folder_, name, rgb); }
  void Frames(int n, int ms = 16) {
    for (int i = 0; i < n; ++i) {
      backend_->AdvanceClock(ms);
      Frame();
    }
  }
  static uint32_t Screen(int x, int y) {
    return platform::BackBuffer().pixels[static_cast<std::size_t>(y) * platform::BackBuffer().width + x];
  }
  static uint32_t Shown() { return Screen(kW / 2, kH / 2) & 0xFFFFFF; }
  // Another script, the click the last one waits for given.
  void RunNext(const std::string& source) {
    state::gScriptWait = state::kWaitNone;
    Run1(source);
  }

  std::vector<uint32_t> corners_;  // the top-left pixel of every present
  std::vector<bool> menuEnabled_;
};

struct ScrollCase {
  const char* line;
  int presents;
  int firstX, firstY;  // where the picture's corner lies in the first and the last present
  int lastX, lastY;
  int endX, endY;  // the end view's corner in the picture
};

class ScrollPaths : public ScrollCommandTest, public ::testing::WithParamInterface<ScrollCase> {};

// The picture moves one step a present along its axis from its start to the
// last step short of the end; the view at the end becomes the background.
TEST_P(ScrollPaths, PresentsEveryStepAndLeavesTheEndView) {
  const ScrollCase& c = GetParam();
  gVarBankS[SysSlot::PlayState] = 1;  // a game in play, where saving is open
  platform::KitAddMenuItem("", screens::kItemSave);
  Run1(std::string(c.line) + "\n!V1=1\n*CLICK");
  Frame();
  // The scroll outlasted the frame's time slice: the script goes on in the next frame.
  EXPECT_EQ(V(1), 0);
  ASSERT_EQ(corners_.size(), static_cast<std::size_t>(c.presents));
  EXPECT_EQ(corners_.front(), PicturePixel(-c.firstX, -c.firstY));
  EXPECT_EQ(corners_.back(), PicturePixel(-c.lastX, -c.lastY));
  for (bool enabled : menuEnabled_) EXPECT_FALSE(enabled);  // the window menu is greyed meanwhile
  EXPECT_TRUE(MenuEnabled());
  Frame();
  EXPECT_EQ(V(1), 1);
  for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {17, 29}, {kW - 1, kH - 1}}) {
    EXPECT_EQ(Screen(x, y), PicturePixel(c.endX + x, c.endY + y)) << x << "," << y;
  }
}

// A 64 x 144 picture on a 64 x 48 screen, and a 192 x 48 one: direction 0
// from y = -96 up to -8 in 12 presents of 8 pixels (as 640 x 1440 on 640 x 480
// runs 120); a speed past 5 moves 32 pixels as 5 does.
INSTANTIATE_TEST_SUITE_P(Directions, ScrollPaths,
                         ::testing::Values(ScrollCase{"*SCROLL TALL,0,3", 12, 0, -96, 0, -8, 0, 0},
                                           ScrollCase{"*SCROLL WIDE,1,3", 16, -128, 0, -8, 0, 0, 0},
                                           ScrollCase{"*SCROLL TALL,2,4", 6, 0, 0, 0, -80, 0, 96},
                                           ScrollCase{"*SCROLL WIDE,3,5", 4, 0, 0, -96, 0, 128, 0},
                                           ScrollCase{"*SCROLL TALL,0,9", 3, 0, -96, 0, -32, 0, 0}));

TEST_F(ScrollCommandTest, AHeldButtonEndsTheScrollOnTheEndView) {
  backend_->Queue({3, platform::ScriptedEvent::Kind::ButtonDown, platform::kMouseLeft, 0});
  Run1("*SCROLL TALL,0,0\n!V1=1\n*CLICK");
  Frame();
  EXPECT_EQ(corners_.size(), 3u);  // of 96 at one pixel a present
  Frame();  // the held button is the next frame's click
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(Screen(5, 7), PicturePixel(5, 7));
}

// Each pass takes the window's messages and the sound: the music is fed, and
// a window closed during the scroll ends it (the frame loop then ends too).
TEST_F(ScrollCommandTest, EachPassPumpsTheWindowAndTheSound) {
  static int sounds = 0;
  sounds = 0;
  core::Ops().updateSound = [] { ++sounds; };
  Run1("*SCROLL TALL,0,3\n!V1=1\n*CLICK");
  Frame();
  EXPECT_EQ(sounds, 1 + 12);  // the frame's own, and one a pass
  backend_->Queue({backend_->PresentCount() + 2, platform::ScriptedEvent::Kind::Close});
  const std::size_t before = corners_.size();
  RunNext("*SCROLL TALL,0,3\n*CLICK");
  Frame();
  EXPECT_EQ(corners_.size() - before, 2u);
  EXPECT_EQ(platform::KitPumpMessages(), -1);
}

// A missing picture and a direction past 3 change nothing; a picture smaller
// than the screen does not move and its end view is clipped to it, the rest black.
TEST_F(ScrollCommandTest, NoPictureNoDirectionOrASmallPicture) {
  Run1("*BG LITTLE,0\n*SCROLL MISSING,0,3\n*SCROLL TALL,4,3\n!V1=1\n*CLICK");
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_TRUE(corners_.empty());
  Frame();
  EXPECT_EQ(Screen(3, 4), PicturePixel(3, 4));  // still the background before
  EXPECT_EQ(Screen(40, 4) & 0xFFFFFF, 0u);
  RunNext("*SCROLL LITTLE,2,3\n*CLICK");
  Frame();
  EXPECT_TRUE(corners_.empty());
  Frame();
  // Direction 2 ends on the bottom: the 24 rows of the picture under 24 black ones.
  EXPECT_EQ(Screen(3, 24), PicturePixel(3, 0));
  EXPECT_EQ(Screen(31, kH - 1), PicturePixel(31, 23));
  EXPECT_EQ(Screen(3, 23) & 0xFFFFFF, 0u);
  EXPECT_EQ(Screen(32, 30) & 0xFFFFFF, 0u);
}

// The end view is what the background shows until the next background, also
// after a graphics rebuild, a load and the rewind backlog, whatever the
// picture's name begins with; the background from before the scroll, shown
// again, is its own picture and not the end view.
class EndViews : public ScrollCommandTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndViews, TheEndViewStaysThroughARebuildAndALoad) {
  Run1(std::string("*BG LITTLE,0\n*SCROLL ") + GetParam() + ",2,4\n!V1=1\n*CLICK\n*BG LITTLE,0\n!V1=2\n*CLICK");
  Frame();
  Frame();
  ASSERT_EQ(V(1), 1);
  const auto expectEndView = [](const char* after) {
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {17, 29}, {kW - 1, kH - 1}}) {
      EXPECT_EQ(Screen(x, y), PicturePixel(x, 96 + y)) << after << " " << x << "," << y;
    }
  };
  expectEndView("the scroll");
  screens::RebuildAllGraphs(1);
  Frame();
  expectEndView("a rebuild");
  {
    ScratchSaves saves(folder_);
    ScratchSaves::SaveChangeAndLoad([] { presentation::SetBackground("S000", -1); });
  }
  Frame();
  expectEndView("a load");
  screens::gRewindBacklog = screens::RewindBacklogState{};  // none left open by an earlier test
  screens::OpenRewindBacklog();
  ASSERT_TRUE(screens::gRewindBacklog.open);
  screens::CloseRewindBacklog();
  Frame();
  expectEndView("the rewind backlog");
  for (int f = 0; f < 3 && V(1) != 2; ++f) {
    state::gScriptWait = state::kWaitNone;
    Frame();
  }
  ASSERT_EQ(V(1), 2);
  EXPECT_EQ(Screen(3, 4), PicturePixel(3, 4));
  EXPECT_EQ(Screen(40, 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 0);
}

INSTANTIATE_TEST_SUITE_P(Names, EndViews, ::testing::Values("TALL", "STEEP_TALL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The background-only shake moves a scroll's end view and a zoom view as it
// moves any background: at once, and after a rebuild and a load put the view back.
class ShakenViews : public ScrollCommandTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShakenViews, TheBackgroundShakeMovesTheView) {
  Run1(std::string(GetParam()) + ":L\n*SHAKE 3,20,250\n*GO L");
  Frame();
  ASSERT_NE(gVarBankS[SysSlot::BgState], 0);
  const auto expectShaking = [this](const char* after) {
    int moved = 0;
    std::vector<uint32_t> last = platform::BackBuffer().pixels;
    for (int f = 0; f < 6; ++f) {
      Frames(1);
      const std::vector<uint32_t>& now = platform::BackBuffer().pixels;
      for (std::size_t i = 0; i < now.size(); ++i) moved += now[i] != last[i];
      last = now;
    }
    EXPECT_GT(moved, 0) << "the view stood still after " << after;
  };
  expectShaking("the scroll");
  screens::RebuildAllGraphs(1);
  expectShaking("a rebuild");
  {
    ScratchSaves saves(folder_);
    ScratchSaves::SaveChangeAndLoad([] { presentation::SetBackground("S000", -1); });
  }
  expectShaking("a load");
}

INSTANTIATE_TEST_SUITE_P(Views, ShakenViews,
                         ::testing::Values("*BG S000,0\n*SCROLL TALL,2,5\n", "*BGZOOM 2000,0,32,72\n*BG TALL,0\n"));

// Only a scroll that pans greys the window menu: one that shows nothing, or a picture
// that does not move, leaves the menu as another screen left it. "設定" tells: with
// no game in play "セーブ" stays grey whatever the scroll does.
TEST_F(ScrollCommandTest, AScrollThatDoesNotPanLeavesTheWindowMenuAlone) {
  for (const char* item : {screens::kItemSave, screens::kItemSettings}) {
    platform::KitAddMenuItem("", item);
    platform::KitEnableMenuItem(item, 0);
  }
  Run1("*SCROLL MISSING,0,3\n*SCROLL TALL,4,3\n*SCROLL LITTLE,2,3\n!V1=1\n*CLICK");
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_TRUE(corners_.empty());
  EXPECT_FALSE(MenuEnabled(screens::kItemSave));
  EXPECT_FALSE(MenuEnabled(screens::kItemSettings));
}

// --- Background frame animation ------------------------------------------------------

struct DigitCase {
  std::vector<std::string> files;
  int digits;  // 0: not found
};

class DigitWidths : public ScrollCommandTest, public ::testing::WithParamInterface<DigitCase> {};

// Frame 1, 10, 100, 1000 and 10000 are tried with 1 to 5 digits, in that order:
// the first that loads gives the width.
TEST_P(DigitWidths, TheFirstProbeThatLoadsGivesTheWidth) {
  const DigitCase& c = GetParam();
  for (const std::string& f : c.files) FrameFile(f, 0x203040);
  Run1("*BG_ANIM seq,0\n*CLICK");
  Frame();
  if (c.digits == 0) {
    EXPECT_TRUE(errors_.Reported("ANIM:SEQ" + kMissing));
    EXPECT_EQ(gVarBankS[SysSlot::BgState], 0);
    EXPECT_TRUE(presentation::gBgAnimName.empty());
    return;
  }
  EXPECT_EQ(presentation::gBgAnim.digits, c.digits);
  EXPECT_EQ(presentation::gBgAnimName, "SEQ");
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 5);
}

INSTANTIATE_TEST_SUITE_P(
    Probes, DigitWidths,
    ::testing::Values(DigitCase{{"SEQ1.JPG", "SEQ2.JPG"}, 1},
                      // NAME01 to NAME45 is found with width 2 only when NAME10 is there.
                      DigitCase{{"SEQ01.JPG", "SEQ09.JPG", "SEQ10.JPG", "SEQ45.JPG"}, 2},
                      DigitCase{{"SEQ01.JPG", "SEQ09.JPG"}, 0},
                      // Frame 1 with one digit comes first, whatever else is there.
                      DigitCase{{"SEQ1.JPG", "SEQ10.JPG", "SEQ001.JPG", "SEQ100.JPG"}, 1},
                      DigitCase{{"SEQ0001.JPG", "SEQ1000.JPG"}, 4},
                      DigitCase{{"SEQ00001.JPG", "SEQ10000.JPG"}, 5}));

// Frames of 33 ms from the frame the command ran in; after the last, the first again.
TEST_F(ScrollCommandTest, FramesEvery33MsAndThenFromTheFirstAgain) {
  for (int n = 1; n <= 3; ++n) FrameFile("LOOP" + std::to_string(n) + ".JPG", 0x111111u * n);
  Run1("*BG_ANIM loop,0\n*CLICK");
  Frame();
  EXPECT_EQ(presentation::gBgAnimLoop, 1);
  EXPECT_EQ(Shown(), 0x111111u);
  const struct {
    int ms;
    uint32_t frame;
  } steps[] = {{20, 1}, {13, 2}, {32, 2}, {1, 3}, {33, 1}, {33, 2}};
  for (const auto& s : steps) {
    Frames(1, s.ms);
    EXPECT_EQ(Shown(), 0x111111u * s.frame) << s.ms;
  }
  // The "!" form stores a loop byte of 0, and still loops.
  RunNext("*BG_ANIM!loop,0\n*CLICK");
  Frame();
  EXPECT_EQ(presentation::gBgAnimLoop, 0);
  Frames(4, 33);
  EXPECT_EQ(Shown(), 0x111111u * 2);
}

// The animation keeps its own width: a full-screen sequence of another width
// started meanwhile does not change the files the background looks for.
TEST_F(ScrollCommandTest, AFullScreenSequenceLeavesTheAnimationsWidth) {
  for (int n = 1; n <= 10; ++n) FrameFile("BACK" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".JPG", 0x010101u * n);
  for (int n = 1; n <= 2; ++n) FrameFile("FILM" + std::to_string(n) + ".JPG", 0x808080);
  Run1("*BG_ANIM back,0\n!S39=30\n*ANIM film\n*CLICK");
  Frame();
  EXPECT_EQ(presentation::gFrameAnim.digits, 1);
  EXPECT_EQ(presentation::gBgAnim.digits, 2);
  Frames(8, 16);  // the sequence ends
  ASSERT_EQ(presentation::gFrameAnim.fps, 0);
  // Frame 5 is "BACK05": with the sequence's one digit it would be missing,
  // and so would the first frame it starts again from.
  Frames(1, 33);
  EXPECT_GE(presentation::gBgAnim.frame, 4);
  EXPECT_NE(presentation::gBgAnim.graph, -1);
  EXPECT_EQ(Shown(), 0x010101u * (presentation::gBgAnim.frame + 1));
}

// A missing sequence is reported and the running one goes on; the empty name
// stops it, a new background does too, and a graphics rebuild after a stop
// does not start it again.
TEST_F(ScrollCommandTest, MissingStopAndRebuild) {
  for (int n = 1; n <= 3; ++n) FrameFile("RUN" + std::to_string(n) + ".JPG", 0x222222u * n);
  Run1("*BG_ANIM run,0\n*BG_ANIM none,0\n*CLICK");
  Frame();
  EXPECT_TRUE(errors_.Reported("ANIM:NONE" + kMissing));
  EXPECT_EQ(presentation::gBgAnimName, "RUN");
  Frames(1, 33);
  EXPECT_EQ(Shown(), 0x444444u);
  // A rebuild starts the running animation again from its first frame.
  screens::RebuildAllGraphs(1);
  EXPECT_EQ(presentation::gBgAnimName, "RUN");
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 5);
  Frames(1, 1);
  EXPECT_EQ(Shown(), 0x222222u);

  RunNext("*BG_ANIM run,0\n*BG_ANIM ,0\n*CLICK");
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 0);
  EXPECT_TRUE(presentation::gBgAnimName.empty());
  screens::RebuildAllGraphs(1);
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 0);
  EXPECT_EQ(presentation::gBgAnim.graph, -1);

  RunNext("*BG_ANIM run,0\n*BG LITTLE,0\n*CLICK");
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::BgState], 0);
  EXPECT_TRUE(presentation::gBgAnimName.empty());
}

}  // namespace
}  // namespace koru::test
