// The sample game, as its build made it: saved in the middle of a scene, played
// on into a called script, loaded again. The frame, the variables, the page and
// the backlog are those of the moment of saving, and the global data comes back
// after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/startup.h"
#include "platform/kit_draw.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/engine_archive.h"
#include "screens/save_game.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "tests/support/sample_game.h"

namespace koru::test {
namespace {

using namespace state;

class SampleGameSave : public SampleGameTest {
 protected:
  void SetUp() override {
    SampleGameTest::SetUp();
    if (IsSkipped()) return;
    // The window's pictures, as the start-up loads them (a load draws them again).
    presentation::LoadSystemParts();
    // The text goes to the real page layout.
    core::InterpOps().substitutePlayerNames = presentation::SubstitutePlayerNames;
    core::InterpOps().layoutText = [](const std::string& text, int32_t colour) {
      presentation::gPendingMessage = text;
      presentation::gTextColor = colour;
      presentation::LayoutPendingMessage();
    };
    core::InterpOps().setSpeakerName = [](const std::string& name, int32_t) {
      presentation::gSpeakerPlateName = name;
      presentation::gNamePlateState = presentation::kNamePlateShown;
    };
    state::gVarBankS[SysSlot::PlayState] = 1;  // a game in play, as the title would leave it
    presentation::EndTransition();
  }
  // Frames until the scenario waits for the player (or 300 frames pass).
  void RunToWait() {
    for (int f = 0; f < 300 && !(state::gScriptWait != state::kWaitNone && state::gBlockingEffect == state::kEffectNone);
         ++f) {
      Frame();
    }
  }
  // A click on a page wait: the page goes to the backlog, the script runs to its next wait.
  void NextPage() {
    ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
    presentation::ClearMessagePage();
    state::gScriptWait = state::kWaitNone;
    RunToWait();
  }

  struct Moment {
    std::vector<int16_t> v;
    std::vector<int32_t> s;
    std::vector<uint8_t> f;
    std::vector<std::string> page;
    std::vector<std::string> backlog[4];
    std::string script;
    int32_t position = 0, callDepth = 0, blockDepth = 0;
    std::vector<uint32_t> frame;
    std::string speaker;
  };
  static Moment Now() {
    Moment m;
    m.v.assign(state::gVarBankV, state::gVarBankV + 10000);
    m.s.assign(state::gVarBankS, state::gVarBankS + 1000);
    m.f.assign(state::gVarBankF, state::gVarBankF + sizeof state::gVarBankF);
    m.page = presentation::gPageLines.items;
    for (int k = 0; k < 4; ++k) m.backlog[k] = presentation::gBacklogLists[k].items;
    m.script = script::gSlotScriptName[0];
    m.position = state::gVarBankS[SysSlot::ScriptPosition];
    m.callDepth = script::gCallDepth;
    m.blockDepth = script::gBlockDepth;
    m.frame = platform::BackBuffer().pixels;
    m.speaker = presentation::gSpeakerPlateName;
    return m;
  }

};

TEST_F(SampleGameSave, SaveMidSceneLoadAfterPlayingOn) {
  Start("story");
  RunToWait();
  // The sample has no pictures: the scene gets a plain-colour background, which
  // the frame then shows.
  presentation::SetBackground("S48C", -1);
  NextPage();
  NextPage();  // "#MIO" has named the speaker of the third page
  ASSERT_EQ(script::gSlotScriptName[0], "STORY");
  Frame();  // one more frame of the waiting scene, the frame to compare with
  ASSERT_EQ(screens::SaveGame(1), 0);
  const Moment saved = Now();  // with the state slots the save has just filled
  ASSERT_FALSE(saved.page.empty());
  ASSERT_EQ(saved.backlog[0].size(), 2u);

  // Play on into the called letter.
  for (int page = 0; page < 4 && script::gCallDepth == 0; ++page) NextPage();
  NextPage();
  ASSERT_EQ(script::gSlotScriptName[0], "LETTER");
  ASSERT_EQ(script::gCallDepth, 1);
  ASSERT_NE(presentation::gBacklogLists[0].Count(), 2);
  presentation::SetBackground("S0F0", -1);
  Frame();
  ASSERT_FALSE(platform::BackBuffer().pixels == saved.frame);

  ASSERT_EQ(screens::LoadGame(1), 0);
  RunToWait();  // the load's transition runs out; the saved page wait holds again
  Frame();
  const Moment loaded = Now();
  EXPECT_EQ(loaded.script, "STORY");
  EXPECT_EQ(loaded.callDepth, 0);
  EXPECT_EQ(loaded.blockDepth, saved.blockDepth);
  EXPECT_EQ(loaded.position, saved.position);
  EXPECT_EQ(loaded.v, saved.v);
  EXPECT_EQ(loaded.f, saved.f);
  EXPECT_EQ(loaded.page, saved.page);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(loaded.backlog[k], saved.backlog[k]) << "backlog list " << k;
  EXPECT_EQ(loaded.speaker, saved.speaker);
  // The state slots a save writes and the load reads back are what they were.
  for (int s : {SysSlot::CallDepth, SysSlot::BlockDepth, SysSlot::ScriptPosition, SysSlot::CurrentLine, 196, 197}) {
    EXPECT_EQ(loaded.s[static_cast<std::size_t>(s)], saved.s[static_cast<std::size_t>(s)]) << "S" << s;
  }
  EXPECT_TRUE(loaded.frame == saved.frame) << "the frame differs from the one at saving";

  // The story goes on from there as before: the next click opens the letter.
  NextPage();
  EXPECT_EQ(script::gSlotScriptName[0], "LETTER");
  EXPECT_EQ(presentation::gPageLines.items, std::vector<std::string>{Sjis("封を切ると、便箋が一枚だけ入っていた。")});
}

// The global data written at exit is what the next start reads.
TEST_F(SampleGameSave, GlobalDataSurvivesARestart) {
  Start("story");
  RunToWait();
  NextPage();
  state::gVarBankG[SettingSlot::TextSpeed] = 77;
  state::gVarBankB[25000] = 5;
  ASSERT_EQ(screens::SaveGame(0), 0);
  const std::vector<uint8_t> readLines(state::gReadLineFlags, state::gReadLineFlags + sizeof state::gReadLineFlags);
  ASSERT_NE(std::count(readLines.begin(), readLines.end(), 0), static_cast<std::ptrdiff_t>(readLines.size()));

  std::memset(state::gReadLineFlags, 0, sizeof state::gReadLineFlags);
  std::memset(state::gVarBankG, 0, sizeof state::gVarBankG);
  state::gVarBankB[25000] = 0;
  ASSERT_EQ(screens::LoadGame(0), 0);
  EXPECT_TRUE(std::equal(readLines.begin(), readLines.end(), state::gReadLineFlags));
  EXPECT_EQ(state::gVarBankG[SettingSlot::TextSpeed], 77);
  EXPECT_EQ(state::gVarBankB[25000], 5);
  state::gVarBankB[25000] = 0;
}

}  // namespace
}  // namespace koru::test
