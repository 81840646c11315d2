// Shared by the tests of the picture, sprite, object and window commands: scripts run
// through the real dispatcher on a 64 x 48 game screen with fake pictures, every layer
// fresh for each case of a table, and records written by hand where the compiler writes
// none of their kind.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "presentation/background.h"
#include "presentation/objects.h"
#include "presentation/screen_shake.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "state/display.h"
#include "support/fake_pictures.h"
#include "support/fresh_background.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {

class PresentationCommandTest : public InterpreterTest {
 public:
  static constexpr int kScreenWidth = 64, kScreenHeight = 48;

 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    FreshPictureState();
  }
  // A fresh start for each case of a table: game state, variables and the picture layers.
  void NextCase() {
    ResetSceneState();
    script::ResetScriptSlots();
    script::ResetInterpreterState();
    ClearVariableBanks();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    FreshPictureState();
    errors_.Clear();
  }

  void FreshPictureState() {
    using namespace presentation;
    state::gScreenWidth = state::gDisplayWidth = kScreenWidth;
    state::gScreenHeight = state::gDisplayHeight = kScreenHeight;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    FakePictures::Reset();
    FreshBackgroundLayer();
    DeleteCharSlot(-1);
    DeleteObject(-1);
    SetFacePicture("", -1);
    gShake = Shake{};
    for (int32_t& o : gShakeOffsets) o = 0;
    resources::gSpriteSetList.Clear();
    gNamePlateState = kNamePlateHidden;
    gSpeakerPlateName.clear();
    state::gForcedSteps = 0;
    core::Ops().composeFrame = core::ComposeFrame;
  }

  // Records written by hand into slot 0 (each: its opcode, then its operand bytes), with
  // `strings` as the slot's string table and a CLICK after them.
  void HandRecords(const std::vector<std::vector<uint8_t>>& records, const std::vector<std::string>& strings = {}) {
    std::vector<uint8_t> code;
    uint16_t line = 1;
    auto add = [&](const std::vector<uint8_t>& r) {
      code.push_back(static_cast<uint8_t>(line & 0xFF));
      code.push_back(static_cast<uint8_t>(line >> 8));
      code.push_back(static_cast<uint8_t>(r.size()));
      code.insert(code.end(), r.begin(), r.end());
      ++line;
    };
    for (const auto& r : records) add(r);
    add({script::Op::Click});
    code.push_back(0);
    std::memcpy(script::gSlotCode[0], code.data(), code.size());
    script::gSlotCodeLength[0] = static_cast<int32_t>(code.size());
    script::gSlotStrings[0].items = strings;
    script::gSlotPosition[0] = 0;
  }

  // True when a report beginning with `start` was made.
  bool Reported(const std::string& start) const {
    for (const auto& r : errors_.reports) {
      if (r.second.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

}  // namespace koru::test
