// The first game of the writer's guide (docs/writing-a-game.md), taken from the
// guide itself: its record description and its first script are built with the
// tools as the guide says and played through the program's own entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/frame_loop.h"
#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "state/game_state.h"
#include "support/run_tool.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// The first fenced block after the line that holds `anchor`.
std::string BlockAfter(const std::string& text, const std::string& anchor) {
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos) return {};
  const std::size_t fence = text.find("```", at);
  const std::size_t body = text.find('\n', fence);
  const std::size_t end = text.find("\n```", body);
  if (fence == std::string::npos || body == std::string::npos || end == std::string::npos) return {};
  return text.substr(body + 1, end - body);
}

constexpr uint32_t kWindowColour = 0xFF203050u;
constexpr uint32_t kPlateColour = 0xFF604020u;

// A w x h picture of one colour, with a lighter border one pixel wide.
bool Picture(const fs::path& path, int w, int h, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h, colour);
  for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(x)] = pixels[static_cast<std::size_t>((h - 1) * w + x)] = 0xFFC0C0D0u;
  return platform::WritePng(path.string(), pixels.data(), w, h);
}

class GuideGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchFolder("guide-game");
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "pictures");
    fs::create_directories(root_ / "src");
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "run");
    old_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old_);
    platform::SetSettingsFolderForTests("");
    unsetenv("XDG_RUNTIME_DIR");
    platform::ResetKit();
    fs::remove_all(root_);
  }
  fs::path root_, old_;
};

TEST_F(GuideGameTest, TheGuidesFirstGameBuildsAndPlays) {
  const std::string guide = ReadFile(fs::path(KORU_SOURCE_DIR) / "docs" / "writing-a-game.md");
  const std::string config = BlockAfter(guide, "`config.txt`, the smallest record");
  const std::string script = BlockAfter(guide, "`scripts/_start.S`:");
  ASSERT_NE(config.find("screenSizePreset"), std::string::npos) << config;
  ASSERT_NE(script.find("*BG HARBOUR"), std::string::npos) << script;

  // The pictures the guide names, in the sizes it gives.
  ASSERT_TRUE(Picture(root_ / "pictures" / "HARBOUR.png", 640, 480, 0xFF102040u));
  ASSERT_TRUE(Picture(root_ / "pictures" / "SYS_TW.png", 600, 130, kWindowColour));
  ASSERT_TRUE(Picture(root_ / "pictures" / "SYS_NP.png", 120, 36, kPlateColour));
  WriteFile(root_ / "config.txt", config);
  WriteFile(root_ / "src" / "_start.S", platform::Utf8ToSjis(script).value());

  // The guide's build commands, each of which must succeed.
  const std::string data = (root_ / "data").string();
  const std::string record = (root_ / "data" / "_CONFIG.KRU").string();
  ToolResult r = RunToolCollecting("kru-record", {(root_ / "config.txt").string(), record}, root_);
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunToolCollecting("kru-make", {"--config", record, "-o", data, (root_ / "src").string()}, root_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = RunToolCollecting("kru-pack", {"pictures", data + "/kr_gra.kru", (root_ / "pictures").string()}, root_);
  ASSERT_EQ(r.status, 0) << r.err;

  // Played: the first page in the window, a click, the speaker's page with its
  // plate, a click, and the game has run to its END.
  fs::current_path(root_ / "data");
  platform::SetSettingsFolderForTests((root_ / "settings").string());
  setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
  platform::ResetKit();
  platform::HeadlessBackend& backend = platform::UseHeadlessBackend();
  core::Ops() = core::DefaultFrameOps();
  core::ResetInputState();
  state::gQuitRequested = 0;
  using Kind = platform::ScriptedEvent::Kind;
  std::vector<uint32_t> firstPage, secondPage;
  int step = 0;
  uint32_t waitFrom = 0;
  backend.SetPresentHook([&](uint32_t presents) {
    if (presents > 3000) backend.Queue({presents, Kind::Close, 0, 0});
    if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) {
      if (step == 2 && state::gGameMode == state::kModeStopped) {
        backend.Queue({presents, Kind::Close, 0, 0});
        step = 3;
      }
      return;
    }
    if (waitFrom == 0) waitFrom = presents;
    if (presents < waitFrom + 5 || step >= 2) return;
    (step == 0 ? firstPage : secondPage) = platform::BackBuffer().pixels;
    backend.Queue({presents, Kind::MouseMove, 320, 200});
    backend.Queue({presents, Kind::ButtonDown, platform::kMouseLeft, 0});
    backend.Queue({presents, Kind::ButtonUp, platform::kMouseLeft, 0});
    ++step;
    waitFrom = 0;
  });
  EXPECT_EQ(core::RunProgram(), 0);
  backend.SetPresentHook(nullptr);
  EXPECT_EQ(step, 3);
  ASSERT_EQ(firstPage.size(), 640u * 480u);
  ASSERT_EQ(secondPage.size(), 640u * 480u);
  auto at = [](const std::vector<uint32_t>& frame, int x, int y) { return frame[static_cast<std::size_t>(y) * 640 + x] | 0xFF000000u; };
  // The window under its text (windowX 20, windowY 330), empty of text at its right end.
  EXPECT_EQ(at(firstPage, 600, 440), kWindowColour);
  EXPECT_EQ(at(secondPage, 600, 440), kWindowColour);
  // The plate (namePlateX 16, namePlateY -34 from the window) shows with the speaker only.
  EXPECT_NE(at(firstPage, 20 + 16 + 110, 330 - 34 + 20), kPlateColour);
  EXPECT_EQ(at(secondPage, 20 + 16 + 110, 330 - 34 + 20), kPlateColour);
  // Text was drawn in the window: some pixel of the first line is neither window nor border.
  int ink = 0;
  for (int x = 44; x < 400; ++x) ink += at(firstPage, x, 330 + 20 + 12 + 10) != kWindowColour;
  EXPECT_GT(ink, 20);
}

}  // namespace
}  // namespace koru::test
