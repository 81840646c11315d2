// The interpreter's hand-offs reach their owners in the engine as it is put
// together: scripts run through the real dispatcher with the interpreter's own
// operations, nothing recorded in their place.
#include <gtest/gtest.h>

#include "core/interpreter.h"
#include "presentation/effects.h"
#include "screens/save_game.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

namespace SysSlot = state::SysSlot;

class InterpreterWiring : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    core::InterpOps() = core::DefaultInterpreterOps();
    state::gScreenWidth = 640;
    state::gConfig.spritePosPercent = 0;
  }
};

// A script moves a standing character's position; a jump, a chain and a call to
// another script each put the positions back where a new scene has them.
TEST_F(InterpreterWiring, JumpsPutTheCharacterPositionsBack) {
  struct Case {
    const char* command;
  } cases[] = {{"*JMP second"}, {"*CHAIN second"}, {"*CALL second"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Scripts({{"_start", std::string("!S70=5\n!S55=7\n!V1=S70\n") + c.command + "\n"},
             {"second", "!V2=S70\n!V3=S55\n*STOP\n"}});
    Start();
    Play();
    EXPECT_EQ(V(1), 5);
    EXPECT_EQ(V(2), state::gVarBankS[SysSlot::CharPosX]);
    EXPECT_NE(V(2), 5);
    EXPECT_EQ(V(3), 0);
    ResetSceneState();
    ClearVariableBanks();
  }
}

// RETURN and END forget the picture a script named for the next save's thumbnail.
TEST_F(InterpreterWiring, ReturnAndEndForgetTheThumbnailPicture) {
  Scripts({{"_start", "*CALL sub\n!V1=1\n*END\n"}, {"sub", "!V2=1\n*RETURN\n"}});
  Start();
  screens::gSaveThumbnailName = "THM_A";
  state::gGameMode = state::kModeScene;
  Frame();  // the sub-script runs to its RETURN, which ends the frame
  EXPECT_EQ(V(2), 1);
  EXPECT_TRUE(screens::gSaveThumbnailName.empty());
  screens::gSaveThumbnailName = "THM_B";
  Frame();  // back in "_start" to its END
  EXPECT_EQ(V(1), 1);
  EXPECT_TRUE(screens::gSaveThumbnailName.empty());
}

// An effect object that waits holds the script until it stops waiting.
TEST_F(InterpreterWiring, AWaitingEffectObjectHoldsTheScript) {
  Run1("!V1=1\n*STOP\n");
  presentation::gEffectWaitMode = 1;
  Frame();
  EXPECT_EQ(V(1), 0);
  presentation::gEffectWaitMode = 0;
  Frame();
  EXPECT_EQ(V(1), 1);
}

}  // namespace
}  // namespace koru::test
