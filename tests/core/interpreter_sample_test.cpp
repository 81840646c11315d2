// The sample game, as its build made it: its story runs headless through its CALL, RETURN,
// choice, conditions and jumps to its ending, skipping through every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/engine_archive.h"
#include "script/interpreter_state.h"
#include "script/logs.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "tests/support/sample_game.h"

namespace koru::test {
namespace {

class SampleGamePlay : public SampleGameTest {
 protected:
  void SetUp() override {
    SampleGameTest::SetUp();
    if (IsSkipped()) return;
    script::gSequenceLog.Clear();
    script::gLogSequence = 1;
  }
};

TEST_F(SampleGamePlay, RunsFromStartToItsEnd) {
  Start("story");
  // The story's first frame starts a new game, which ends any skipping; from there the
  // player skips everything, read or not.
  Frame();
  state::gVarBankG[state::SettingSlot::SkipMode] = 2;
  state::gSkipActive = state::gSkipRequested = 1;
  int frames = 0;
  // The story is over when it hands over to the ending script (the staff roll and the tree).
  while (script::gSlotScriptName[0] != "ENDING" && frames < 500) {
    if (state::gGameMode == state::kModeChoice) {
      // The player goes to the lighthouse tonight: the list's first item.
      script::gSlotPosition[0] = script::gChoiceTargets[script::gBlockDepth][0];
      state::gGameMode = state::kModeScene;
    }
    if (state::gGameMode != state::kModeScene) break;
    Frame();
    ++frames;
  }
  EXPECT_EQ(script::gSlotScriptName[0], "ENDING");

  // The letter was read (V1, set in the called script), the lighthouse visited (V2 on the
  // way there, V3 inside), and the story ended back in "story" at its label.
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(V(3), 1);
  EXPECT_EQ(script::gCallDepth, 0);
  EXPECT_EQ(script::gBlockDepth, 0);

  ASSERT_FALSE(gRecord.texts.empty());
  EXPECT_EQ(gRecord.texts.front(), Sjis("夜の港に、小さな灯がともっている。"));
  EXPECT_EQ(gRecord.texts.back(), Sjis("――おしまい。"));
  // The other item's line was never shown.
  for (const std::string& text : gRecord.texts) EXPECT_EQ(text.find(Sjis("明日の朝")), std::string::npos);

  const std::string arrow = "\x81\xa8";
  EXPECT_EQ(script::gSequenceLog.items,
            (std::vector<std::string>{"story", "STORY" + arrow + "LETTER", "STORY", "LIGHTHOUSE", "STORY", "ENDING"}));
}

}  // namespace
}  // namespace koru::test
