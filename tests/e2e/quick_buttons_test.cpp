// The sample shows on its message window whether auto mode and skip are on: its
// toggle-style quick buttons, "スキップ" and "オート", show their "on" picture while the
// mode runs and their plain one otherwise, and the pointer switches auto mode with its
// button. Played through the program's own entry from the story's first page, with the
// A key, the pointer and Ctrl held.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/message_window.h"
#include "resources/picture_lookup.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

constexpr int kSkip = 1, kAuto = 4;
constexpr int kAsideX = 320, kAsideY = 100;

// The middle of quick button n on the screen.
int ButtonX(int n) {
  return state::gVarBankS[state::WindowGeometry::WindowX] + state::gConfig.quickButtonPos[n - 1].x +
         presentation::gQuickButtonWidths[n - 1] / 2;
}
int ButtonY(int n) {
  return state::gVarBankS[state::WindowGeometry::WindowY] + state::gConfig.quickButtonPos[n - 1].y +
         presentation::gQuickButtonHeights[n - 1] / 2;
}

// Whether the frame just presented shows quick button n's picture `variant` ("A" plain,
// "C" on) at the button's place: every opaque pixel of the picture is there.
bool Shows(int n, char variant) {
  char name[16];
  std::snprintf(name, sizeof name, "SYS_QB%02d%c", n, variant);
  const int picture = resources::LoadPicture(name);
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(picture, &w, &h) != 0) return false;
  const uint8_t* px = platform::KitGetSoftImagePixels(picture);
  const platform::ScreenBuffer& frame = platform::BackBuffer();
  const int left = state::gVarBankS[state::WindowGeometry::WindowX] + state::gConfig.quickButtonPos[n - 1].x;
  const int top = state::gVarBankS[state::WindowGeometry::WindowY] + state::gConfig.quickButtonPos[n - 1].y;
  int opaque = 0, same = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = px + 4 * (y * w + x);
      if (p[3] != 255 || left + x < 0 || top + y < 0 || left + x >= frame.width || top + y >= frame.height) continue;
      ++opaque;
      const uint32_t shown = frame.pixels[static_cast<std::size_t>(top + y) * frame.width + left + x] & 0xFFFFFFu;
      same += shown == (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
    }
  }
  platform::KitDeleteSoftImage(picture);
  return opaque > 0 && same == opaque;
}

class QuickButtons : public SampleChapterTest {};

TEST_F(QuickButtons, TheSampleShowsAutoAndSkipOnItsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP story\n"));
  enum Stage { kPage, kAutoOn, kClickedOff, kOffAside, kButtonOn, kOnAside, kSkipping, kDone } stage = kPage;
  bool bothPlain = false, autoLit = false, skipPlainMeanwhile = false, autoPlainAgain = false, buttonLit = false;
  int skipFrames = 0, skipLitFrames = 0;
  uint32_t at = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kPage:
                  if (!PageShown() || !Ready(presents)) return;
                  bothPlain = Shows(kSkip, 'A') && Shows(kAuto, 'A');
                  Key(presents, state::kKeyA);
                  at = presents;
                  stage = kAutoOn;
                  return;
                case kAutoOn:
                  // A few frames on, the page still waits while the auto countdown runs.
                  if (presents < at + 4) return;
                  autoLit = state::gAutoLevel != 0 && Shows(kAuto, 'C');
                  skipPlainMeanwhile = Shows(kSkip, 'A');
                  ExpectBackBufferMatches("quick_buttons", "auto_on");
                  // A click, on the button as anywhere, switches auto mode off.
                  ClickAt(presents, ButtonX(kAuto), ButtonY(kAuto));
                  stage = kClickedOff;
                  return;
                case kClickedOff:
                  if (!Ready(presents)) return;
                  Move(presents, kAsideX, kAsideY);
                  busyUntil_ = presents + 3;
                  stage = kOffAside;
                  return;
                case kOffAside:
                  if (!Ready(presents)) return;
                  autoPlainAgain = state::gAutoLevel == 0 && Shows(kAuto, 'A');
                  // The button itself switches it on.
                  ClickAt(presents, ButtonX(kAuto), ButtonY(kAuto));
                  stage = kButtonOn;
                  return;
                case kButtonOn:
                  if (!Ready(presents)) return;
                  Move(presents, kAsideX, kAsideY);
                  busyUntil_ = presents + 3;
                  stage = kOnAside;
                  return;
                case kOnAside:
                  if (!Ready(presents)) return;
                  buttonLit = state::gAutoLevel != 0 && Shows(kAuto, 'C');
                  // Auto mode off again by a click aside; then skip while Ctrl is held.
                  ClickAt(presents, kAsideX, kAsideY);
                  backend_->Queue({presents + 4, Kind::KeyDown, state::kKeyLeftCtrl, 0});
                  at = presents + 4;
                  stage = kSkipping;
                  return;
                case kSkipping:
                  if (presents <= at) return;
                  if (state::gSkipActive != 0 && state::gVarBankS[state::SysSlot::MessageWindowShown] != 0 &&
                      presentation::gWindowFade.alpha == 0xFFFF) {
                    ++skipFrames;
                    skipLitFrames += Shows(kSkip, 'C');
                  }
                  if (presents < at + 30) return;
                  backend_->Queue({presents, Kind::KeyUp, state::kKeyLeftCtrl, 0});
                  stage = kDone;
                  Close(presents + 2);
                  return;
                case kDone:
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  EXPECT_TRUE(bothPlain) << "the two buttons, plain, on the story's first page";
  EXPECT_TRUE(autoLit) << "A lights the auto button";
  EXPECT_TRUE(skipPlainMeanwhile);
  EXPECT_TRUE(autoPlainAgain) << "a click switches auto mode off and its button with it";
  EXPECT_TRUE(buttonLit) << "the auto button switches auto mode on";
  EXPECT_GT(skipFrames, 0);
  EXPECT_EQ(skipLitFrames, skipFrames) << "the skip button lit on every frame skip ran";
}

}  // namespace
}  // namespace koru::test
