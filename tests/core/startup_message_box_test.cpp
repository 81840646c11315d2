// The start-up message box as it is presented.
#include <gtest/gtest.h>

#include "platform/kit_text.h"
#include "screens/message_box.h"
#include "state/config_record.h"
#include "support/headless.h"

namespace koru::screens {
namespace {

class StartupMessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &test::FreshHeadlessKit(640, 480);
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    gShownStartupMessages.Clear();
  }
  uint32_t At(int x, int y) const { return backend_->LastFrame()[static_cast<std::size_t>(y) * 640 + x] & 0xFFFFFF; }
  // Rows [top, bottom) of the grey box in column x.
  std::pair<int, int> BoxRows(int x) const {
    int top = -1, bottom = -1;
    for (int y = 0; y < 480; ++y) {
      if (At(x, y) == 0x808080) {
        if (top < 0) top = y;
        bottom = y + 1;
      }
    }
    return {top, bottom};
  }
  platform::HeadlessBackend* backend_ = nullptr;
};

TEST_F(StartupMessageBox, GreyBoxOfItsLinesWithCentredWhiteText) {
  ShowStartupMessageBox("KORU\nstart");
  ASSERT_EQ(backend_->PresentCount(), 1u);
  ASSERT_EQ(gShownStartupMessages.Count(), 1);
  // Two lines: from H/2 - 30 - 30 to H/2 + 30 + 50.
  EXPECT_EQ(BoxRows(320), std::make_pair(180, 320));
  // Wider than the widest line, centred, and black outside.
  const int width = platform::MeasureTextAt("start", 24);
  int left = 0;
  while (left < 640 && At(left, 185) != 0x808080) ++left;
  int right = 639;
  while (right >= 0 && At(right, 185) != 0x808080) --right;
  EXPECT_GT(right - left + 1, width);
  EXPECT_LE(std::abs((left + right + 1) - 640), 1);
  EXPECT_EQ(At(left - 1, 185), 0u);
  // Some pixels of each line are white: line 0 from y = 210, line 1 from y = 240.
  auto whiteIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = left; x <= right; ++x) n += At(x, y) == 0xFFFFFF;
    }
    return n;
  };
  EXPECT_GT(whiteIn(210, 240), 0);
  EXPECT_GT(whiteIn(240, 270), 0);
  EXPECT_EQ(whiteIn(180, 205), 0);
}

TEST_F(StartupMessageBox, AtMostFiveLines) {
  ShowStartupMessageBox("1\n2\n3\n4\n5\n6");
  // Five lines (the fifth is "5\n6"): from H/2 - 30 - 75 to H/2 + 75 + 50.
  EXPECT_EQ(BoxRows(320), std::make_pair(135, 365));
  ShowStartupMessageBox("");
  EXPECT_EQ(BoxRows(320), std::make_pair(195, 305));
  EXPECT_EQ(gShownStartupMessages.Count(), 2);
}

}  // namespace
}  // namespace koru::screens
