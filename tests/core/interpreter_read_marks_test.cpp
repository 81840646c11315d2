// Read-line marks: the colour a line gets, S809, what skip does and which bit is marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "core/dispatcher.h"
#include "script/read_marks.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

constexpr int32_t kUnread = 0x101010;
constexpr int32_t kRead = 0x202020;

struct MarkCase {
  const char* name;
  int slot;
  int base;
  bool readBefore;
  int g54, g65;
  bool ctrl;
  int skipActive, skipRequested;
  // Expected:
  int32_t colour;
  int s809;
  int skipAfter;
  bool marked;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class ReadMarks : public ::testing::TestWithParam<MarkCase> {
 protected:
  void SetUp() override {
    ClearVariableBanks();
    ResetSceneState();
    script::ResetScriptSlots();
    hovers = 0;
    core::Ops().trackQuickButtonHover = [] { ++hovers; };
    gVarBankS[SysSlot::TextColours] = kUnread;
    gVarBankS[SysSlot::TextColours + 1] = kRead;
  }
  static inline int hovers = 0;
};

constexpr int kLine = 7;

TEST_P(ReadMarks, ColourSkipAndMark) {
  const MarkCase& c = GetParam();
  script::gScriptReadBase = c.base;
  script::gSlotLine[c.slot] = kLine;
  const int bit = c.base + kLine;
  if (c.readBefore) state::SetReadLineFlag(bit);
  gVarBankG[SettingSlot::ReadTextColour] = c.g54;
  gVarBankG[SettingSlot::SkipMode] = c.g65;
  state::gCtrlSkipActive = c.ctrl ? 1 : 0;
  state::gSkipActive = gVarBankS[SysSlot::SkipActive] = c.skipActive;
  state::gSkipRequested = c.skipRequested;

  EXPECT_EQ(script::MarkLineRead(c.slot), c.colour);
  EXPECT_EQ(gVarBankS[SysSlot::LineAlreadyRead], c.s809);
  EXPECT_EQ(state::gSkipActive, c.skipAfter);
  EXPECT_EQ(gVarBankS[SysSlot::SkipActive], c.skipAfter);
  if (bit >= 0 && bit < state::kReadLineFlagBits) {
    EXPECT_EQ(state::TestReadLineFlag(bit) != 0, c.marked);
  }
  if (!c.marked && !c.readBefore) {
    // Nothing anywhere: no other bit stands in for a line that is not recorded.
    EXPECT_TRUE(std::all_of(std::begin(state::gReadLineFlags), std::end(state::gReadLineFlags),
                            [](uint8_t b) { return b == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadMarks,
    ::testing::Values(
        // name, slot, base, read before, G54, G65, ctrl, skip, requested -> colour, S809, skip, marked
        MarkCase{"FirstShowing", 0, 100, false, 1, 0, false, 0, 0, kUnread, 0, 0, true},
        MarkCase{"ReadBeforeWithReadColour", 0, 100, true, 1, 0, false, 0, 0, kRead, 1, 0, true},
        MarkCase{"ReadBeforeWithoutReadColour", 0, 100, true, 0, 0, false, 0, 0, kUnread, 1, 0, true},
        MarkCase{"UnreadStopsSkipMode0", 0, 100, false, 0, 0, false, 1, 1, kUnread, 0, 0, true},
        MarkCase{"UnreadStopsSkipMode1", 0, 100, false, 0, 1, false, 1, 1, kUnread, 0, 0, true},
        MarkCase{"UnreadKeepsSkipMode2", 0, 100, false, 0, 2, false, 1, 0, kUnread, 0, 1, true},
        MarkCase{"ReadResumesRequestedSkipMode1", 0, 100, true, 0, 1, false, 0, 1, kUnread, 1, 1, true},
        MarkCase{"ReadWithoutRequestMode1", 0, 100, true, 0, 1, false, 1, 0, kUnread, 1, 0, true},
        MarkCase{"ReadLeavesSkipMode0", 0, 100, true, 0, 0, false, 0, 1, kUnread, 1, 0, true},
        // Ctrl skip marks but never stops skip.
        MarkCase{"CtrlUnread", 0, 100, false, 1, 0, true, 1, 0, kUnread, 0, 1, true},
        MarkCase{"CtrlReadBefore", 0, 100, true, 1, 0, true, 1, 0, kRead, 0, 1, true},
        // Lines that are never recorded.
        MarkCase{"NegativeBase", 0, -50, false, 1, 0, false, 1, 1, kUnread, 1, 1, false},
        MarkCase{"NegativeBaseWithCtrl", 0, -3, false, 1, 0, true, 1, 0, kUnread, 0, 1, false},
        // A sub-script's lines are never marked and always unread: skip of read text stops.
        MarkCase{"SubScriptSlot", 1, 100, false, 1, 0, false, 1, 1, kUnread, 0, 0, false},
        MarkCase{"SubScriptSlotSkipMode1", 1, 100, true, 1, 1, false, 1, 1, kUnread, 0, 0, true},
        MarkCase{"SubScriptSlotSkipMode2", 1, 100, false, 1, 2, false, 1, 0, kUnread, 0, 1, false},
        MarkCase{"BeyondTheArray", 0, state::kReadLineFlagBits - 3, false, 1, 0, false, 1, 1, kUnread, 1, 1, false},
        MarkCase{"LastBit", 0, state::kReadLineFlagBits - 8, false, 1, 0, false, 0, 0, kUnread, 0, 0, true}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(ReadMarks, QuickButtonsFollowTheReadState) {
  script::gScriptReadBase = 0;
  const auto show = [](int line) {
    script::gSlotLine[0] = line;
    core::MarkTextLineRead(0);
  };
  show(1);  // unread, as the state already was
  EXPECT_EQ(hovers, 0);
  show(1);  // read now
  EXPECT_EQ(hovers, 1);
  show(1);
  EXPECT_EQ(hovers, 1);
  show(2);
  EXPECT_EQ(hovers, 2);
  state::gCtrlSkipActive = 1;  // Ctrl skip leaves the buttons alone
  show(3);
  show(3);
  EXPECT_EQ(hovers, 2);
}

TEST_F(InterpreterTest, ASubScriptNeverMarksTheMainScriptsLines) {
  Scripts({{"_start", "!V9=9\n*CALL2 sub\nMain"}, {"sub", "Sub one\nSub two\n*RETURN"}});
  Start();
  script::gScriptReadBase = 0;
  Play();
  EXPECT_EQ(gRecord.texts, (std::vector<std::string>{"Sub one", "Sub two", "Main"}));
  // Only "Main" (line 2 of _start) is marked; the sub-script's lines 0 and 1 would have
  // landed on _start's first lines.
  EXPECT_EQ(state::TestReadLineFlag(0), 0);
  EXPECT_EQ(state::TestReadLineFlag(1), 0);
  EXPECT_EQ(state::TestReadLineFlag(2), 1);
}

TEST_F(InterpreterTest, SkipOfReadTextStopsAtASubScriptsText) {
  Scripts({{"_start", "Read one\n*CALL2 sub\nRead two"}, {"sub", "Sub text\n*RETURN"}});
  Start();
  script::gScriptReadBase = 0;
  for (int line = 0; line < 3; ++line) state::SetReadLineFlag(line);
  gVarBankG[SettingSlot::SkipMode] = 0;
  state::gSkipActive = gVarBankS[SysSlot::SkipActive] = 1;
  static std::vector<int> skipAtText;
  skipAtText.clear();
  core::InterpOps().layoutText = [](const std::string&, int32_t) { skipAtText.push_back(state::gSkipActive); };
  Play();
  // Skipping through the read line, stopped by the sub-script's line, and not resumed in mode 0.
  EXPECT_EQ(skipAtText, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(gVarBankS[SysSlot::SkipActive], 0);
}

}  // namespace
}  // namespace koru::test
