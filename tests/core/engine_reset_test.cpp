// The engine as a fresh process finds it: the one reset that the program's start
// and every test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/dispatcher.h"
#include "core/engine_reset.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/effects.h"
#include "resources/picture_sets.h"
#include "screens/save_files.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// What one run leaves behind on every floor is gone after the reset, and the kit
// numbers its objects as a new kit does.
TEST(EngineReset, PutsEveryFloorBackAsAFreshProcessHasIt) {
  const int firstGraph = platform::KitCreateGraph(4, 4, 1);
  const int firstSoft = platform::KitCreateSoftImage(4, 4);
  core::ResetEngineState();

  platform::KitCreateGraph(8, 8, 1);
  platform::KitCreateSoftImage(8, 8);
  core::gClickWaitFrame = 5;
  core::gClickWaitTicks = 77;
  resources::gBgSetList.Add("A");
  state::gVarBankS[100] = 9;
  state::gGameMode = state::kModeGallery;
  state::gConfig.clickWaitX = 123;
  script::gSlotScriptName[0] = "OLD";
  presentation::gEffectSlotNames[2] = "SPARK";
  screens::gSaveFolder = "/elsewhere";
  core::Ops().runFrame = [] {};

  core::ResetEngineState();

  EXPECT_EQ(platform::LiveGraphCount(), 0u);
  EXPECT_EQ(platform::LiveSoftImageCount(), 0u);
  EXPECT_EQ(platform::KitCreateGraph(4, 4, 1), firstGraph);
  EXPECT_EQ(platform::KitCreateSoftImage(4, 4), firstSoft);
  EXPECT_EQ(core::gClickWaitFrame, 0);
  EXPECT_EQ(core::gClickWaitTicks, 0);
  EXPECT_EQ(resources::gBgSetList.Count(), 0);
  EXPECT_EQ(state::gVarBankS[100], 0);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_EQ(state::gConfig.clickWaitX, state::ConfigRecord{}.clickWaitX);
  EXPECT_TRUE(script::gSlotScriptName[0].empty());
  EXPECT_TRUE(presentation::gEffectSlotNames[2].empty());
  EXPECT_TRUE(screens::gSaveFolder.empty());
  EXPECT_TRUE(static_cast<bool>(core::Ops().runFrame));
  // Globals that start other than zero come back to that value.
  state::gRefreshRate = 75;
  core::ResetEngineState();
  EXPECT_EQ(state::gRefreshRate, 60);
}

// A global the reset does not know would carry one run's state into the next:
// every mutable global of the engine's floors is listed beside its definition.
TEST(EngineReset, EveryMutableGlobalIsListed) {
  // Caches of what the process finds on the machine, and the process's own
  // lock and signal state, outlive a run on purpose.
  const std::set<std::string> processWide = {"gFcInitOnce", "gLockFd",    "gFolderOverride", "gTerminationRequested",
                                             "gFreeType",   "gFace",      "gFaceTried",      "gFacePoints"};
  const std::regex global(
      R"(^(?:inline\s+|static\s+)?(?!return|using|namespace|typedef|template|class|struct|enum|extern|friend)[A-Za-z_][\w:<>,\s\*&]*?\s*\b(g[A-Z]\w*)\s*(?:\[[^\]]*\])*\s*(?:=|\{|;))");
  const std::regex listed(R"(KORU_FRESH_STATE\(\w+,([^;]*)\);)");
  std::vector<std::string> missing;
  for (const char* floor : {"platform", "resources", "state", "script", "sound", "presentation", "screens", "core"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KORU_SOURCE_DIR) / floor)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      std::set<std::string> names;
      for (std::sregex_iterator it(source.begin(), source.end(), listed), end; it != end; ++it) {
        std::stringstream list((*it)[1].str());
        for (std::string name; std::getline(list, name, ',');) {
          name.erase(0, name.find_first_not_of(" \n"));
          names.insert(name);
        }
      }
      std::istringstream lines(source);
      for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find("//"));
        if (line.empty() || std::string(" \t/#}").find(line[0]) != std::string::npos) continue;
        const std::string head = line.substr(0, line.find('='));
        if (head.find("constexpr") != std::string::npos || head.find('(') != std::string::npos) continue;
        if (std::regex_search(line, std::regex(R"(^(inline\s+)?(static\s+)?const\b)"))) continue;
        std::smatch m;
        if (!std::regex_search(line, m, global)) continue;
        const std::string name = m[1].str();
        if (!names.count(name) && !processWide.count(name)) {
          missing.push_back(entry.path().filename().string() + ": " + name);
        }
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// The program started twice in one process plays the same frames both times:
// the first run leaves nothing the second one sees.
class ProgramTwice : public SampleChapterTest {};

TEST_F(ProgramTwice, TheSecondRunShowsTheFramesOfTheFirst) {
  auto play = [this] {
    closed_ = false;
    std::map<uint32_t, std::size_t> frames;
    Run([&](uint32_t presents) {
      if (presents % 25 == 0) frames[presents] = std::hash<std::string_view>{}(std::string_view(
          reinterpret_cast<const char*>(platform::BackBuffer().pixels.data()), platform::BackBuffer().pixels.size() * 4));
      AnswerPageWaits(presents);
      if (presents >= 600) Close(presents);
    });
    return frames;
  };
  const std::map<uint32_t, std::size_t> first = play();
  // The same folder as the first run found it: no saves, settings or atlas.
  fs::current_path(root_);
  fs::remove_all(root_ / "data");
  fs::remove_all(root_ / "settings");
  fs::copy(fs::path(KORU_BINARY_DIR) / data_, root_ / "data", fs::copy_options::recursive);
  fs::remove_all(root_ / "data" / "save");
  fs::current_path(root_ / "data");
  backend_ = &platform::UseHeadlessBackend();  // its clock and present count start again
  const std::map<uint32_t, std::size_t> second = play();
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(stuck_);
}

}  // namespace
}  // namespace koru::test
