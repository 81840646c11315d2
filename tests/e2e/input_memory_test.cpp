// One input, however large it claims to be, makes the engine hold at most one
// picture budget (256 MiB) more than the same game does with an ordinary one:
// a JPEG of a few hundred bytes that claims 8000 x 8000, shown as the
// background, and a record whose thumbnails are 8192 x 8192, through refused
// quick saves and the load screen. Each is the sample played headless through
// the program's own entry in a child process, weighed by the child's peak
// against the same scene with the sample's own picture and record, in the
// same run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit_soft_image.h"
#include "resources/resource_fixtures.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "support/peak_memory.h"
#include "support/png_archive.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

class InputMemory : public SampleChapterTest {
 protected:
  // Plays `lines` in a child process and answers its peak growth. The window
  // closes at the first page, or with `savesAndLoads`, that page is quick-saved
  // five times and answered, and the load screen that the scene then opens is
  // pointed at on its first slot for a few frames before the window closes.
  int64_t PlayAndWeigh(const std::string& lines, bool savesAndLoads) {
    EXPECT_NO_FATAL_FAILURE(StartWith(lines));
    return PeakGrowthInChild([&] {
      int saves = 0;
      uint32_t onScreenSince = 0;
      Run([&](uint32_t presents) {
        if (closed_ || backend_->HasQueuedEvents()) return;
        if (state::gSubScreen == state::kSubSaveLoad) {
          const state::ConfigRecord& c = state::gConfig;
          if (onScreenSince == 0) {
            onScreenSince = presents;
            backend_->Queue({presents, Kind::MouseMove, c.slotGridX + 4, c.slotGridY + 4});
          } else if (presents > onScreenSince + 20) {
            Close(presents);
          }
          return;
        }
        if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
        if (!savesAndLoads) return Close(presents);
        if (saves < 5) {
          ++saves;
          return Key(presents, state::kKeyS);
        }
        Key(presents, state::kKeyEnter);
      });
    });
  }
};

TEST_F(InputMemory, AJpegClaiming8000By8000AsTheBackground) {
  const std::vector<uint8_t> jpeg = JpegClaiming(8000, 8000, false);
  ASSERT_LT(jpeg.size(), 1000u);
  ASSERT_NO_FATAL_FAILURE(WritePngArchive({}, {{"HUGE.png", jpeg}}, "kr_pg10.kru"));
  const int64_t ordinary = PlayAndWeigh("*BG HARBOUR,0\nA line under the harbour.\n", false);
  const int64_t huge = PlayAndWeigh("*BG HUGE,0\nA line under the huge picture.\n", false);
  ASSERT_GE(ordinary, 0);
  ASSERT_GE(huge, 0);
  EXPECT_LE(huge - ordinary, platform::kPictureByteBudget)
      << "ordinary " << ordinary / kMiB << " MiB, huge " << huge / kMiB << " MiB";
}

TEST_F(InputMemory, ThumbnailsOf8192By8192ThroughSavesAndTheLoadScreen) {
  constexpr char kScene[] = "!S1=1\n*BG HARBOUR,0\nA line to save on.\n*LOAD 0\nThe load screen was open.\n";
  const int64_t ordinary = PlayAndWeigh(kScene, true);
  // The record's thumbnail size (two 16-bit fields from 0x5E0) made 8192 x 8192.
  {
    std::fstream record("_CONFIG.KRU", std::ios::in | std::ios::out | std::ios::binary);
    record.seekp(0x5E0);
    const char size[4] = {0x00, 0x20, 0x00, 0x20};
    record.write(size, sizeof size);
  }
  const int64_t huge = PlayAndWeigh(kScene, true);
  ASSERT_GE(ordinary, 0);
  ASSERT_GE(huge, 0);
  EXPECT_LE(huge - ordinary, platform::kPictureByteBudget)
      << "ordinary " << ordinary / kMiB << " MiB, huge " << huge / kMiB << " MiB";
}

}  // namespace
}  // namespace koru::test
