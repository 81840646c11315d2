// The worked examples of the writer's guide (docs/writing-a-game.md), taken from the
// guide itself, built with the tools as the guide says and played through the
// program's own entry. A section's example files are the fenced blocks that follow
// a line naming the file ("`_MAP.S`:") inside the section, so the guide and the
// tests cannot drift apart. Every example is built on the guide's first game: its
// record and its message window pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "state/game_state.h"
#include "support/looked_up_pictures.h"
#include "support/played_game.h"
#include "support/run_tool.h"
#include "support/scratch_folder.h"
#include "tests/script/compiler_support.h"

namespace koru::test {

inline std::string GuideText() {
  return ReadFile(std::filesystem::path(KORU_SOURCE_DIR) / "docs" / "writing-a-game.md");
}

// The first fenced block after the line that holds `anchor`.
inline std::string BlockAfter(const std::string& text, const std::string& anchor) {
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos) return {};
  const std::size_t fence = text.find("```", at);
  const std::size_t body = text.find('\n', fence);
  const std::size_t end = text.find("\n```", body);
  if (fence == std::string::npos || body == std::string::npos || end == std::string::npos) return {};
  return text.substr(body + 1, end - body);
}

// The guide's text from the heading line `heading` up to the next heading of the
// same or a higher level; lines inside fenced blocks are never headings.
inline std::string GuideSection(const std::string& guide, const std::string& heading) {
  const std::size_t at = guide.find("\n" + heading + "\n");
  if (at == std::string::npos) return {};
  const std::size_t level = heading.find(' ');
  bool fenced = false;
  for (std::size_t line = guide.find('\n', at + 1); line != std::string::npos; line = guide.find('\n', line + 1)) {
    const std::size_t from = line + 1;
    if (guide.compare(from, 3, "```") == 0) fenced = !fenced;
    if (fenced) continue;
    const std::size_t hashes = guide.find_first_not_of('#', from) - from;
    if (hashes >= 1 && hashes <= level && guide[from + hashes] == ' ') return guide.substr(at + 1, line - at);
  }
  return guide.substr(at + 1);
}

// A w x h picture of one colour, with a lighter border one pixel wide.
inline bool FlatPicture(const std::filesystem::path& path, int w, int h, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h, colour);
  for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(x)] = pixels[static_cast<std::size_t>((h - 1) * w + x)] = 0xFFC0C0D0u;
  return platform::WritePng(path.string(), pixels.data(), w, h);
}

// The script waits for a click at the end of a page shown whole.
inline bool AtPageWait() { return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0; }

// A pixel of the frame just presented, opaque.
inline uint32_t Pixel(int x, int y) {
  const platform::ScreenBuffer& b = platform::BackBuffer();
  return b.pixels[static_cast<std::size_t>(y) * b.width + x] | 0xFF000000u;
}

// What the program writes on standard error while it lives, in lines. What it
// caught is written on to the standard error it found when it ends, so that a
// capture around it (gtest's, or a terminal) still sees everything.
class StderrLines {
 public:
  StderrLines() {
    std::fflush(stderr);
    std::cerr.flush();
    file_ = std::tmpfile();
    saved_ = ::dup(2);
    if (file_ != nullptr && saved_ >= 0) ::dup2(::fileno(file_), 2);
  }
  ~StderrLines() { Finish(); }
  StderrLines(const StderrLines&) = delete;
  StderrLines& operator=(const StderrLines&) = delete;

  std::vector<std::string> Finish() {
    if (saved_ < 0 || file_ == nullptr) return lines_;
    std::fflush(stderr);
    std::cerr.flush();
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    std::fputs(text.c_str(), stderr);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    return lines_;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  std::vector<std::string> lines_;
};

class GuideExampleTest : public PlayedGameTest {
 protected:
  static constexpr uint32_t kWindowColour = 0xFF203050u;
  static constexpr uint32_t kPlateColour = 0xFF604020u;
  static constexpr uint32_t kFirstPanelColour = 0xFF283848u;
  static constexpr uint32_t kFirstButtonColour = 0xFF506070u;
  static constexpr uint32_t kFirstScreenColour = 0xFF202830u;

  void SetUp() override {
    namespace fs = std::filesystem;
    PlayedGameTest::SetUp();
    maxPresents_ = 3000;
    root_ = ScratchFolder() / "guide";
    for (const char* folder : {"pictures", "src", "data"}) fs::create_directories(root_ / folder);
    guide_ = GuideText();
  }

  // The example file `file` of the guide's section `heading`; the test fails when
  // the section has none.
  std::string Example(const std::string& heading, const std::string& file) {
    const std::string section = GuideSection(guide_, heading);
    EXPECT_FALSE(section.empty()) << heading;
    const std::string block = BlockAfter(section, "`" + file + "`:");
    EXPECT_FALSE(block.empty()) << heading << ": " << file;
    return block;
  }
  // A script or definition file, written in UTF-8 here, as kru-make reads it.
  void Script(const std::string& name, const std::string& utf8) {
    WriteFile(root_ / "src" / (name + ".S"), platform::Utf8ToSjis(utf8).value_or(utf8));
    scripts_ += utf8;
  }
  // The section's example file, as a script of the same name.
  void ScriptFromGuide(const std::string& heading, const std::string& file) {
    Script(file.substr(0, file.find('.')), Example(heading, file));
  }
  void ScriptsFromGuide(const std::string& heading, std::initializer_list<const char*> files) {
    for (const char* file : files) ScriptFromGuide(heading, file);
  }
  void Picture(const std::string& name, int w, int h, uint32_t colour) {
    ASSERT_TRUE(FlatPicture(root_ / "pictures" / (name + ".png"), w, h, colour)) << name;
  }
  struct Flat {
    const char* name;
    int w, h;
    uint32_t colour;
  };
  void Pictures(std::initializer_list<Flat> pictures) {
    for (const Flat& p : pictures) Picture(p.name, p.w, p.h, p.colour);
  }
  void PictureOf(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels) {
    ASSERT_TRUE(platform::WritePng((root_ / "pictures" / (name + ".png")).string(), pixels.data(), w, h)) << name;
  }

  // The first game's record and pictures (its window's, and the confirmation panel's
  // where the example brings none of its own), the scripts and the pictures, built
  // with the guide's commands, each of which must succeed; then the game must hold the
  // pictures of every screen its scripts open.
  // Call it inside ASSERT_NO_FATAL_FAILURE.
  void Build() {
    const std::string config = BlockAfter(guide_, "`config.txt`, the smallest record");
    ASSERT_NE(config.find("screenSizePreset"), std::string::npos) << config;
    WriteFile(root_ / "config.txt", config + extraConfig_);
    Picture("SYS_TW", 600, 130, kWindowColour);
    Picture("SYS_NP", 120, 36, kPlateColour);
    if (!std::filesystem::exists(root_ / "pictures" / "SYS_PANEL.png")) {
      Pictures({{"SYS_PANEL", 400, 160, kFirstPanelColour}, {"SYS_PANEL_O1", 80, 32, kFirstButtonColour},
                {"SYS_PANEL_O2", 80, 32, kFirstButtonColour}, {"SYS_PANEL_N1", 80, 32, kFirstButtonColour},
                {"SYS_PANEL_N2", 80, 32, kFirstButtonColour}});
    }
    // The screens the window menu opens in every game, each picture unless the
    // example brings its own.
    for (const Flat& p : {Flat{"SYS_SV1", 640, 480, kFirstScreenColour}, Flat{"SYS_SV2", 640, 480, kFirstButtonColour},
                          Flat{"SYS_SV3", 296, 64, kFirstPanelColour}, Flat{"SYS_LD1", 640, 480, kFirstScreenColour},
                          Flat{"SYS_LD2", 640, 480, kFirstButtonColour}, Flat{"SYS_CFG1", 640, 480, kFirstScreenColour},
                          Flat{"SYS_CFG2", 640, 480, kFirstButtonColour}, Flat{"SYS_CFG3", 16, 20, kFirstPanelColour}}) {
      if (!std::filesystem::exists(root_ / "pictures" / (std::string(p.name) + ".png"))) Picture(p.name, p.w, p.h, p.colour);
    }
    const std::string data = (root_ / "data").string();
    const std::string record = (root_ / "data" / "_CONFIG.KRU").string();
    ToolResult r = RunToolCollecting("kru-record", {(root_ / "config.txt").string(), record}, root_);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunToolCollecting("kru-make", {"--config", record, "-o", data, (root_ / "src").string()}, root_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = RunToolCollecting("kru-pack", {"pictures", data + "/kr_gra.kru", (root_ / "pictures").string()}, root_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MissingPictures(root_ / "data", ScreensOpened()), std::vector<std::string>{});
  }

  // The screens the example can open: the window with its plate always; the load,
  // save and configuration screens of the window menu unless the game locks them; the
  // confirmation panel for the question *EXITGAME asks and for the name entry; the
  // screens of the commands that open them.
  std::vector<Screen> ScreensOpened() const {
    std::vector<Screen> screens = {Screen::MessageWindow, Screen::NamePlate};
    const auto uses = [this](const char* command) { return scripts_.find(command) != std::string::npos; };
    const bool settingsLocked = uses("*SAVECTRL 3");
    if (!settingsLocked && !uses("*SAVECTRL 2")) screens.push_back(Screen::SaveLoad);
    if (!settingsLocked) screens.push_back(Screen::Config);
    if (uses("*EXITGAME") || uses("*SETNAME")) screens.push_back(Screen::ConfirmPanel);
    if (uses("*SELTREE")) screens.push_back(Screen::SelectionTree);
    if (uses("*VIEWER")) screens.push_back(Screen::Gallery);
    if (uses("*MAP ")) screens.push_back(Screen::Battle);
    return screens;
  }

  // Plays the data folder with `onPresent` called after every present, until the
  // hook closes the window (Close()); a game that never gets there is closed after
  // `maxPresents_` presents and the test fails.
  // What the game printed on standard error is kept in `printed_`; unless the test
  // says otherwise (`quiet_`), a guide's example is a correct game and prints
  // nothing.
  int Play(std::function<void(uint32_t presents)> onPresent) {
    std::filesystem::current_path(root_ / "data");
    platform::SetSettingsFolderForTests((root_ / "settings").string());
    StderrLines err;
    const int result = Run(std::move(onPresent));
    printed_ = err.Finish();
    EXPECT_FALSE(stuck_) << "the example did not finish";
    if (quiet_) {
      EXPECT_EQ(printed_, std::vector<std::string>{}) << "a correct game prints nothing";
    }
    return result;
  }

  // The pointer rests on the spot a frame before the press, as a hand's would.
  void Click(uint32_t at, int x, int y, int button = platform::kMouseLeft) {
    MoveTo(at, x, y);
    PlayedGameTest::Click(at + 1, x, y, button);
    busyUntil_ = at + 6;
  }
  void MoveTo(uint32_t at, int x, int y) {
    backend_->Queue({at, Kind::MouseMove, x, y});
    busyUntil_ = at + 4;
  }

  std::filesystem::path root_;
  std::string guide_;
  std::string extraConfig_;  // record lines an example adds to the first game's
  std::string scripts_;      // every script of the example, in UTF-8
  bool quiet_ = true;        // the game must print nothing on standard error
  std::vector<std::string> printed_;  // what the played game printed, in lines
};

}  // namespace koru::test
