// A part of the sample game played through the program's own entry, on a copy of
// the sample's data folder, from a chosen script instead of the title ("*JMP story"
// starts the story itself).
//
// The copy gets one more script archive, "kr_scr3.kru", which the engine searches
// before "kr_scr.kru": it holds the game's own "_start" with lines put in front
// ("*JMP chapter" or any other lines), so the game starts there and every other
// script and label still answers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <iterator>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/choices.h"
#include "presentation/message_layout.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/played_game.h"
#include "support/reference_frames.h"
#include "support/run_tool.h"
#include "support/scratch_folder.h"

namespace koru::test {

class SampleChapterTest : public PlayedGameTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    PlayedGameTest::SetUp();
    root_ = ScratchFolder() / "chapter";
    fs::create_directories(root_);
    const fs::path sample = fs::path(KORU_BINARY_DIR) / data_;
    if (!fs::exists(sample / "_CONFIG.KRU")) GTEST_SKIP() << data_ << " is not built";
    fs::copy(sample, root_ / "data", fs::copy_options::recursive);
    fs::remove_all(root_ / "data" / "save");
    fs::current_path(root_ / "data");
    platform::SetSettingsFolderForTests((root_ / "settings").string());
  }

  // Puts `lines` (UTF-8 script lines, each ending in "\n") in front of the story's
  // "_start" and packs it, with "_DEF", into "kr_scr3.kru" of the copy.
  // Call it inside ASSERT_NO_FATAL_FAILURE: a failed pack ends the test.
  void StartWith(const std::string& lines) {
    namespace fs = std::filesystem;
    const fs::path scripts = fs::path(KORU_SOURCE_DIR) / "sample" / "scripts";
    const fs::path work = root_ / "start";
    fs::create_directories(work);
    auto convert = [&](const std::string& name, const std::string& prefix) {
      std::ifstream in(scripts / name, std::ios::binary);
      const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string text = utf8;
      if (!prefix.empty()) {
        // The story's first line is a comment; the lines go after it.
        const std::size_t eol = text.find('\n');
        text.insert(eol == std::string::npos ? text.size() : eol + 1, prefix);
      }
      std::ofstream(work / name, std::ios::binary) << platform::Utf8ToSjis(text).value_or(text);
    };
    convert("_DEF.S", "");
    convert("_start.S", lines);
    ASSERT_EQ(RunTool("kru-make", {"--all", "--archive", "3", "--line-base", "400000", "--config",
                                   (root_ / "data" / "_CONFIG.KRU").string(), "-o", (root_ / "data").string(),
                                   work.string()}),
              0);
  }

  // Runs the program as PlayedGameTest does, noting after every present what the
  // scene left behind, until the title starts its own state. The game is correct, so
  // its run prints nothing on standard error (see QuietRun).
  int Run(std::function<void(uint32_t presents)> onPresent) {
    return QuietRun([&] {
      return PlayedGameTest::Run([this, onPresent](uint32_t presents) {
        onPresent(presents);
        if (script::gSlotScriptName[0] != "STITLE") {
          std::copy(std::begin(state::gVarBankV), std::end(state::gVarBankV), sceneV_);
          std::copy(std::begin(state::gVarBankS), std::end(state::gVarBankS), sceneS_);
        }
      });
    });
  }

  // Runs `run` and requires of what it printed on standard error that it be what the
  // test expects, nothing unless it says otherwise: a writer reads every line there as
  // a mistake of the game. A test that reads standard error itself sets
  // `checkStderr_` false.
  int QuietRun(const std::function<int()>& run) {
    if (!checkStderr_) return run();
    testing::internal::CaptureStderr();
    const int result = run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedStderr_) << "standard error of the run";
    return result;
  }
  bool checkStderr_ = true;
  std::string expectedStderr_;

  // The frame just presented, without the click-wait icon, whose cell follows how long
  // the wait has lasted.
  static std::vector<uint32_t> FrameWithoutIcon() {
    std::vector<uint32_t> frame = platform::BackBuffer().pixels;
    const int w = platform::BackBuffer().width;
    const state::ConfigRecord& c = state::gConfig;
    const int x0 = state::gVarBankS[state::WindowGeometry::WindowX] + c.clickWaitX;
    const int y0 = state::gVarBankS[state::WindowGeometry::WindowY] + c.clickWaitY;
    for (int y = y0; y < y0 + 16; ++y) {
      for (int x = x0; x < x0 + 16; ++x) frame[static_cast<std::size_t>(y) * w + x] = 0;
    }
    return frame;
  }

  // The data folder copied, below the build folder; a fixture may play another
  // game's folder by setting it in its constructor.
  std::string data_ = "sample/data";
  // The pointer goes to (x, y) first; a few frames later the frame is compared with
  // tests/data/<folder>/<reference>.png. True once it was compared.
  bool ComparedWithPointerAt(uint32_t presents, const std::string& folder, const std::string& reference, int x, int y) {
    if (!pointerMoved_) {
      backend_->Queue({presents, Kind::MouseMove, x, y});
      busyUntil_ = presents + 3;
      pointerMoved_ = true;
      return false;
    }
    if (presents < busyUntil_) return false;
    SCOPED_TRACE(reference);
    ExpectBackBufferMatches(folder, reference);
    pointerMoved_ = false;
    return true;
  }
  void ClickAt(uint32_t presents, int x, int y, int button = platform::kMouseLeft) {
    Click(presents, x, y, button);
    busyUntil_ = presents + 3;
  }
  // Page waits are answered with Enter once the page is shown whole.
  void AnswerPageWaits(uint32_t presents) {
    if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
    if (backend_->HasQueuedEvents()) return;
    Key(presents, state::kKeyEnter);
  }

  // The title's click map is up: every path through the sample ends there, or ends the
  // program. Notes that the title was reached.
  bool AtTitle() {
    if (state::gGameMode != state::kModeClickMap || script::gSlotScriptName[0] != "STITLE") return false;
    titleReached_ = true;
    return true;
  }

  // The scene title a slot file was saved under, in UTF-8 ("" when it cannot be read).
  static std::string SavedTitle(const std::string& path) {
    std::vector<uint8_t> bytes;
    screens::SlotSave save;
    if (!screens::ReadWholeFile(path, 1u << 24, bytes) ||
        !screens::DecodeSlotSave(bytes, state::gConfig.thumbnailWidth, state::gConfig.thumbnailHeight, save, false)) {
      return "";
    }
    const std::size_t eol = save.header.find('\n');
    return eol == std::string::npos ? "" : platform::SjisToUtf8(save.header.substr(eol + 1)).value_or("?");
  }

  // The first line of the message page on screen ("" none).
  static std::string PageLine() {
    return presentation::gPageLines.items.empty() ? std::string() : presentation::gPageLines.items[0];
  }
  // The middle of the slot panel at `position` of the save and load screen's page.
  static std::pair<int, int> PanelPoint(int position) {
    int left = 0, top = 0;
    screens::SlotPanelCorner(position, left, top);
    return {left + 120, top + 32};
  }
  // The open panel's yes button, once it has opened. True once clicked.
  bool ClickYes(uint32_t at) {
    if (state::gConfirmKind == 0 || screens::gConfirmPanel.animation != screens::kPanelIdle) return false;
    Click(at, screens::gConfirmPanel.x1 + 20, screens::gConfirmPanel.y1 + 10);
    return true;
  }

  // Once a list or a click map is open and settled, clicks the middle of its item
  // `item` (from 0). True once clicked.
  bool Chose(uint32_t presents, int item) {
    const bool open = state::gGameMode == state::kModeChoice || state::gGameMode == state::kModeClickMap;
    if (!open || !Ready(presents)) return false;
    if (item >= presentation::gChoiceItemCount) return false;
    ClickAt(presents, (presentation::gAreaLeft[item] + presentation::gAreaRight[item]) / 2,
            (presentation::gAreaTop[item] + presentation::gAreaBottom[item]) / 2);
    return true;
  }

  std::filesystem::path root_;
  bool titleReached_ = false;
  // The V and S banks as the last frame before the title left them.
  int16_t sceneV_[std::size(state::gVarBankV)] = {};
  int32_t sceneS_[std::size(state::gVarBankS)] = {};
  bool pointerMoved_ = false;
};

}  // namespace koru::test
