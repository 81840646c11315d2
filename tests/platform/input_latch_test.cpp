// The latch between window events and the held state read once a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input_latch.h"

namespace koru::platform {
namespace {

// Each frame: the events that arrive before it is read, then what the frame reads.
struct Frame {
  std::string events;  // "D" press, "U" release, "F" focus lost
  bool held;
};

struct LatchCase {
  const char* what;
  std::vector<Frame> frames;
};

TEST(InputLatch, APressSeenInAFrameIsHeldForThatFrameAndReleasedInTheNext) {
  const LatchCase cases[] = {
      {"press and release in one frame", {{"DU", true}, {"", false}, {"", false}}},
      {"held across frames", {{"D", true}, {"", true}, {"U", false}, {"", false}}},
      {"released, pressed and released again", {{"D", true}, {"UDU", true}, {"", false}}},
      {"a release and a new press in one frame", {{"D", true}, {"UD", true}, {"", true}, {"U", false}}},
      {"a tap in each of two frames", {{"DU", true}, {"DU", true}, {"", false}}},
      {"the tap's release falls in the next frame's events", {{"D", true}, {"U", false}}},
      {"focus lost after a tap", {{"DU", true}, {"F", false}, {"", false}}},
      {"focus lost while held", {{"D", true}, {"F", false}, {"U", false}}},
      {"a release with no press", {{"U", false}, {"", false}}},
  };
  for (const LatchCase& c : cases) {
    for (const bool key : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (key ? " (key)" : " (button)"));
      InputSnapshot input;
      InputLatch latch;
      int frame = 0;
      for (const Frame& f : c.frames) {
        latch.BeginFrame(input);
        for (const char e : f.events) {
          if (e == 'F') latch.ReleaseAll(input);
          if (e == 'D') key ? latch.KeyDown(input, 28) : latch.ButtonsDown(input, kMouseLeft);
          if (e == 'U') key ? latch.KeyUp(input, 28) : latch.ButtonsUp(input, kMouseLeft);
        }
        const bool held = key ? input.keys[28] != 0 : (input.buttons & kMouseLeft) != 0;
        EXPECT_EQ(held, f.held) << "frame " << frame;
        ++frame;
      }
    }
  }
}

TEST(InputLatch, OnlyTheTappedKeyOrButtonIsHeldBack) {
  InputSnapshot input;
  InputLatch latch;
  latch.BeginFrame(input);
  latch.KeyDown(input, 57);  // Space, held on
  latch.ButtonsDown(input, kMouseRight);
  latch.BeginFrame(input);
  latch.KeyDown(input, 28);
  latch.KeyUp(input, 28);
  latch.KeyUp(input, 57);  // pressed in an earlier frame: let go at once
  latch.ButtonsDown(input, kMouseLeft);
  latch.ButtonsUp(input, kMouseLeft | kMouseRight);
  EXPECT_EQ(input.keys[28], 0x80);
  EXPECT_EQ(input.keys[57], 0);
  EXPECT_EQ(input.buttons, kMouseLeft);
  latch.BeginFrame(input);
  EXPECT_EQ(input.keys[28], 0);
  EXPECT_EQ(input.buttons, 0);
}

// The headless backend goes through the same latch: a click whose press and
// release are both due at one pump is seen by that frame.
TEST(InputLatch, HeadlessScriptedTapIsSeenForOneFrame) {
  HeadlessBackend b;
  ASSERT_TRUE(b.Open(WindowOptions{}));
  b.Queue({0, ScriptedEvent::Kind::ButtonDown, kMouseLeft, 0});
  b.Queue({0, ScriptedEvent::Kind::ButtonUp, kMouseLeft, 0});
  b.Queue({0, ScriptedEvent::Kind::KeyDown, 28, 0});
  b.Queue({0, ScriptedEvent::Kind::KeyUp, 28, 0});
  ASSERT_TRUE(b.Pump());
  EXPECT_EQ(b.Input().buttons, kMouseLeft);
  EXPECT_EQ(b.Input().keys[28], 0x80);
  ASSERT_TRUE(b.Pump());
  EXPECT_EQ(b.Input().buttons, 0);
  EXPECT_EQ(b.Input().keys[28], 0);
}

}  // namespace
}  // namespace koru::platform
