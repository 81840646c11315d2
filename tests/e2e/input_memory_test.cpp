// One input, however large it claims to be, makes the engine hold at most one
// picture budget (256 MiB) more than the same game does with an ordinary one,
// every copy it makes of it counted: a JPEG of a few hundred bytes that
// claims 8000 x 8000, shown as the background; one that claims 8192 x 4096,
// the largest a background may be, shown in the zoom view, which keeps copies
// of its picture; a record whose thumbnails are 8192 x 8192, through refused
// quick saves and the load screen, or as large as the record may ask, through
// a save, a copy and a load on the save and load screen, which holds a
// thumbnail while a slot file is written or read; and a record whose slot
// panels are 4096 x 4096, on the load screen, which holds every panel of its
// page with its graph. Each is the sample played headless through the
// program's own entry in a child process, weighed by the child's peak against
// the same scene with the sample's own picture and record, in the same run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit_soft_image.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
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
  // `scene` weighed with the sample's record, then with the size whose two
  // 16-bit fields (width, height) are at `at` of the record made `width` x
  // `height`: the second holds at most one budget more.
  void ExpectARecordSizeWithinOneBudget(const std::string& scene, bool savesAndLoads, std::streamoff at, int width,
                                        int height) {
    const int64_t ordinary = PlayAndWeigh(scene, savesAndLoads);
    {
      std::fstream record("_CONFIG.KRU", std::ios::in | std::ios::out | std::ios::binary);
      record.seekp(at);
      const char size[4] = {static_cast<char>(width & 0xFF), static_cast<char>(width >> 8),
                            static_cast<char>(height & 0xFF), static_cast<char>(height >> 8)};
      record.write(size, sizeof size);
    }
    const int64_t huge = PlayAndWeigh(scene, savesAndLoads);
    ASSERT_GE(ordinary, 0);
    ASSERT_GE(huge, 0);
    EXPECT_LE(huge - ordinary, platform::kPictureByteBudget)
        << width << " x " << height << ": ordinary " << ordinary / kMiB << " MiB, huge " << huge / kMiB << " MiB";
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
  // The record's thumbnail size: two 16-bit fields from 0x5E0.
  ExpectARecordSizeWithinOneBudget(kScene, true, 0x5E0, 8192, 8192);
}

// The record's slot panels, 4096 x 4096 each, on the load screen that the
// scene opens: every panel of the page would be held with its graph.
TEST_F(InputMemory, SlotPanelsOf4096By4096OnTheLoadScreen) {
  constexpr char kScene[] = "!S1=1\n*BG HARBOUR,0\n*LOAD 0\nThe load screen was open.\n";
  // The record's panel size: two 16-bit fields from 0x5C0.
  ExpectARecordSizeWithinOneBudget(kScene, false, 0x5C0, 4096, 4096);
}

// The zoom view takes a picture as it is shown after BGZOOM, or as a
// background while the view is up, and a scroll leaves its end as a view of
// its picture: the picture, the graph of the plain background, the view's own
// copy, the base it keeps and the view's graph all count.
TEST_F(InputMemory, AJpegOf8192By4096InTheZoomView) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process keeps what it frees in quarantine: its peak says nothing of the engine's";
#endif
  ASSERT_NO_FATAL_FAILURE(WritePngArchive({}, {{"HUGE.png", JpegClaiming(8192, 4096, false)}}, "kr_pg10.kru"));
  const int64_t ordinary = PlayAndWeigh(
      "*BGZOOM 2000,0,100,50\n*BG HARBOUR,0\n*BG HARBOUR,0\n*SCROLL HARBOUR,0,5\nA line under the harbour.\n",
      false);
  const int64_t huge = PlayAndWeigh(
      "*BGZOOM 512,0,4096,2048\n*BG HUGE,0\n*BGZOOM 2000,0,100,50\n*BG HARBOUR,0\n*BG HUGE,0\n*SCROLL HUGE,0,5\n"
      "A line under the huge picture.\n",
      false);
  ASSERT_GE(ordinary, 0);
  ASSERT_GE(huge, 0);
  EXPECT_LE(huge - ordinary, platform::kPictureByteBudget)
      << "ordinary " << ordinary / kMiB << " MiB, huge " << huge / kMiB << " MiB";
}

// The largest thumbnail the record may ask for (8192 wide) through the save
// and load screen, which holds it with its graph: a save into an empty slot,
// a copy of it into the next one and a load of the copy.
TEST_F(InputMemory, TheLargestThumbnailThroughASaveACopyAndALoadOnTheScreen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process keeps what it frees in quarantine: its peak says nothing of the engine's";
#endif
  constexpr char kScene[] = "!S1=1\n*BG HARBOUR,0\nA line to save on.\nThe load was made.\n";
  auto playAndWeigh = [&] {
    EXPECT_NO_FATAL_FAILURE(StartWith(kScene));
    std::filesystem::remove_all(root_ / "data" / "save");  // each run saves into empty slots
    return PeakGrowthInChild([&] {
      enum { kAtPage, kSaveScreen, kSaved, kCopySource, kCopyTarget, kCopied, kLoadScreen, kAsked, kLoading } phase =
          kAtPage;
      auto middle = [](const state::ConfigRect& r) { return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
      Run([&](uint32_t presents) {
        if (closed_ || backend_->HasQueuedEvents()) return;
        const bool screenOpen = state::gSubScreen == state::kSubSaveLoad;
        switch (phase) {
          case kAtPage:
            if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
            backend_->QueueMenuChoice(presents, screens::kItemSave);
            phase = kSaveScreen;
            return;
          case kSaveScreen:
            if (!screenOpen) return;
            ClickAt(presents, PanelPoint(0).first, PanelPoint(0).second);
            phase = kSaved;
            return;
          case kSaved: {
            if (screens::gSlotExists[0] == 0) return Close(presents);  // refused: nothing more to weigh
            const auto [x, y] = middle(state::gConfig.copyButtonRect);
            ClickAt(presents, x, y);
            phase = kCopySource;
            return;
          }
          case kCopySource:
            ClickAt(presents, PanelPoint(0).first, PanelPoint(0).second);
            phase = kCopyTarget;
            return;
          case kCopyTarget:
            ClickAt(presents, PanelPoint(1).first, PanelPoint(1).second);
            phase = kCopied;
            return;
          case kCopied:
            if (screens::gSlotExists[1] == 0) return;
            ClickAt(presents, 10, 10, platform::kMouseRight);  // closes the screen
            phase = kLoadScreen;
            return;
          case kLoadScreen:
            if (screenOpen) return;
            backend_->QueueMenuChoice(presents, screens::kItemLoad);
            phase = kAsked;
            return;
          case kAsked:
            if (!screenOpen) return;
            if (state::gConfirmKind == 0) return ClickAt(presents, PanelPoint(1).first, PanelPoint(1).second);
            if (ClickYes(presents)) phase = kLoading;
            return;
          case kLoading:
            if (!screenOpen && state::gScriptWait == state::kWaitPageClick) Close(presents);
            return;
        }
      });
    });
  };
  const int64_t ordinary = playAndWeigh();
  // The record's thumbnail size (two 16-bit fields from 0x5E0): 8192 wide, as
  // high as the budget lets a thumbnail be.
  int height = 8192;
  while (height > 0 && !screens::ThumbnailFitsBudget(8192, height)) --height;
  {
    std::fstream record("_CONFIG.KRU", std::ios::in | std::ios::out | std::ios::binary);
    record.seekp(0x5E0);
    const char size[4] = {0x00, 0x20, static_cast<char>(height & 0xFF), static_cast<char>(height >> 8)};
    record.write(size, sizeof size);
  }
  const int64_t huge = playAndWeigh();
  ASSERT_GE(ordinary, 0);
  ASSERT_GE(huge, 0);
  EXPECT_LE(huge - ordinary, platform::kPictureByteBudget)
      << "8192 x " << height << ": ordinary " << ordinary / kMiB << " MiB, huge " << huge / kMiB << " MiB";
}

}  // namespace
}  // namespace koru::test
