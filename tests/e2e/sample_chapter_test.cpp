// A part of the sample game played from its own script: the lighthouse scene,
// entered directly, plays its voice line and runs on to the story's ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit_sound.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class SampleChapter : public SampleChapterTest {};

TEST_F(SampleChapter, StartsAtTheChosenScriptAndKeepsTheStorysLabels) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP lighthouse\n"));
  int pages = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (state::gGameMode == state::kModeStopped || script::gSlotScriptName[0] == "ENDING") return Close(presents);
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              if (backend_->HasQueuedEvents()) return;
              Key(presents, state::kKeyEnter);
              ++pages;
            }),
            0);
  EXPECT_FALSE(stuck_);
  // The lighthouse ran (V3) and jumped back into the story's own "_start" for its ending;
  // the letter was never read there.
  EXPECT_EQ(state::gVarBankV[3], 1);
  EXPECT_EQ(state::gVarBankV[1], 0);
  std::vector<std::string> started;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind == platform::SoundEvent::Kind::Play) started.push_back(e.path);
  }
  EXPECT_EQ(started, std::vector<std::string>{"kr_cv\\GRANDPA01.ogg"});
  EXPECT_GE(pages, 5);

}

}  // namespace
}  // namespace koru::test
