/*
 * Tests loading compiled scripts from engine archives into code slots and moving between them.
 * Scripts are built in memory, serialized, scrambled and packed into archive files in a scratch
 * folder. LoadArchiveIndexes must then read the archives before LoadScriptIntoSlot, StartScript,
 * ReturnFromCall, JumpToLabel or SeekMainScriptToLine act on the shared slot state. Slot 0 holds
 * the main script: only loads into it set gScriptReadBase and add sequence log entries, which show
 * the call chain joined by kArrow.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/format_keys.h"
#include "script/container.h"
#include "script/expression.h"
#include "script/logs.h"
#include "script/script_loading.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/run_tool.h"
#include "support/scratch_folder.h"
#include "support/script_errors.h"

namespace koru::script {
namespace {

namespace fs = std::filesystem;
namespace SysSlot = state::SysSlot;
using Bytes = std::vector<uint8_t>;

// Separator placed between script names in sequence log entries for nested calls.
constexpr const char kArrow[] = "\x81\xa8";

// A script of `lines` text records (line n shows string n) with a label before line
// `labelLine` when that is not negative, then END.
CompiledScript TextScript(const std::string& tag, int lines, const std::string& label = "", int labelLine = -1) {
  // Each record has a two-byte line number, a length byte counting the opcode and operands, the
  // opcode, then the operands. That makes a text record 6 bytes and a label record 5.
  CompiledScript s;
  for (int line = 0; line < lines; ++line) {
    if (line == labelLine) {
      s.code.insert(s.code.end(), {static_cast<uint8_t>(line), 0, 2, LineOp::Label, 0});
      // A label's offset is the position just after its own label record. With three text lines
      // before it, that is 3 * 6 + 5 = 23.
      s.labelOffsets.push_back(static_cast<uint16_t>(s.code.size()));
      s.labelNames.push_back(label);
    }
    s.code.insert(s.code.end(), {static_cast<uint8_t>(line), 0, 3, LineOp::Text, static_cast<uint8_t>(line), 0});
    s.strings.push_back(tag + std::to_string(line));
  }
  // The END record carries the line after the last. sourceLineCount sets how far this script
  // advances the next entry's base.
  s.code.insert(s.code.end(), {static_cast<uint8_t>(lines), 0, 1, Op::End, 0});
  s.sourceLineCount = static_cast<uint16_t>(lines);
  return s;
}

// Returns a scrambled copy, since entries are stored scrambled in the archive.
Bytes Scrambled(Bytes bytes) {
  resources::ScrambleScriptBytes(bytes);
  return bytes;
}

class ScriptSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::ScratchFolder() / "slots";
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
    // Sequence logging is switched on so tests can check the call chain that loads record.
    ResetScriptSlots();
    for (auto& l : gDebugPaneLines) l.Clear();
    gSequenceLog.Clear();
    gLogSequence = 1;
    state::gGameMode = state::kModeScene;
    state::gScriptWait = state::kWaitNone;
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }

  // Writes a script archive of the entries, stored as given.
  void WriteArchive(const std::string& file, const std::vector<resources::EngineArchiveSource>& entries) {
    std::string error;
    // An empty result means the build failed, with the reason in error.
    const auto archive = resources::BuildEngineArchive("KRE0", entries, true, &error);
    ASSERT_TRUE(archive) << error;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(archive->data()),
                                                static_cast<std::streamsize>(archive->size()));
  }
  // Each entry's base is the sum of the line counts before it. Scripts of 3, 4 and 5 lines get
  // bases 0, 3 and 7.
  void WriteScripts(const std::vector<std::pair<std::string, CompiledScript>>& scripts,
                    const std::string& file = "kr_scr.kru") {
    std::vector<resources::EngineArchiveSource> entries;
    uint32_t base = 0;
    for (const auto& [name, script] : scripts) {
      entries.push_back({name, Scrambled(SerializeCompiledScript(script)), base});
      base += script.sourceLineCount;
    }
    WriteArchive(file, entries);
  }
  // A false result from LoadArchiveIndexes is taken as success.
  void LoadIndexes() { ASSERT_FALSE(resources::LoadArchiveIndexes()); }

  fs::path dir, old;
  test::ScriptErrorCapture errors;
};

TEST_F(ScriptSlotsTest, CallAndReturnAcrossThreeScriptsWithTheSequenceLog) {
  WriteScripts({{"_start", TextScript("A", 3)},
                {"sub", TextScript("B", 4)},
                {"sub2", TextScript("C", 5, "There", 2)}});
  LoadIndexes();
  ASSERT_EQ(LoadScriptIntoSlot("_start", 0), 0);
  EXPECT_EQ(gSlotScriptName[0], "_START");
  EXPECT_EQ(gScriptReadBase, 0);

  // The interpreter stores the position behind the CALL record, then starts the callee.
  gSlotPosition[0] = 12;
  gBlockDepth = 2;
  // As a call, StartScript saves slot 0's name, position 12 and block depth 2, and raises
  // gCallDepth and the CallDepth system slot. It then loads the upper-cased SUB at offset 0 and
  // takes that entry's base, 3.
  ASSERT_EQ(StartScript("Sub", 1), 0);
  EXPECT_EQ(gCallDepth, 1);
  EXPECT_EQ(state::gVarBankS[SysSlot::CallDepth], 1);
  EXPECT_EQ(gSlotScriptName[0], "SUB");
  EXPECT_EQ(gSlotStrings[0].At(0), "B0");
  EXPECT_EQ(gSlotPosition[0], 0);
  EXPECT_EQ(gScriptReadBase, 3);

  gSlotPosition[0] = 6;
  gBlockDepth = 1;
  // The name:label form starts at the label. Two text records (12 bytes) plus the label record (5)
  // give 17.
  ASSERT_EQ(StartScript("sub2:THERE", 1), 0);
  EXPECT_EQ(gCallDepth, 2);
  EXPECT_EQ(gSlotPosition[0], 17);  // two text records and the label record
  EXPECT_EQ(gScriptReadBase, 7);

  gBlockDepth = 5;
  // A return restores the caller's name, position and saved block depth, replacing the current
  // gBlockDepth of 5.
  ASSERT_EQ(ReturnFromCall(), 0);
  EXPECT_EQ(gCallDepth, 1);
  EXPECT_EQ(gBlockDepth, 1);
  EXPECT_EQ(gSlotScriptName[0], "SUB");
  EXPECT_EQ(gSlotPosition[0], 6);
  EXPECT_EQ(gScriptReadBase, 3);

  ASSERT_EQ(ReturnFromCall(), 0);
  EXPECT_EQ(gCallDepth, 0);
  EXPECT_EQ(gBlockDepth, 2);
  EXPECT_EQ(gSlotScriptName[0], "_START");
  EXPECT_EQ(gSlotPosition[0], 12);
  EXPECT_EQ(gSlotStrings[0].At(2), "A2");

  // The first load logs the name as given. Each later load of slot 0 logs the upper-cased chain
  // joined by kArrow, which shortens again on each return.
  const std::string s = kArrow;
  EXPECT_EQ(gSequenceLog.items, (std::vector<std::string>{"_start", "_START" + s + "SUB",
                                                         "_START" + s + "SUB" + s + "SUB2", "_START" + s + "SUB",
                                                         "_START"}));
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ScriptSlotsTest, MissingScriptsAndLabelsAreRefusedWithSlotZeroKept) {
  WriteScripts({{"_start", TextScript("A", 3)}, {"sub", TextScript("B", 2, "L1", 1)}});
  LoadIndexes();
  ASSERT_EQ(LoadScriptIntoSlot("_start", 0), 0);
  gSlotPosition[0] = 6;

  // One report for the one mistake: "スクリプト(NAME)がない".
  EXPECT_EQ(StartScript("nowhere", 1), 1);
  ASSERT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(errors.reports[0].second, "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67(NOWHERE)\x82\xaa\x82\xc8\x82\xa2");
  // A script loaded by name alone is told in the plain form: "スクリプト" + name + "がない".
  errors.Clear();
  EXPECT_EQ(LoadScriptIntoSlot("nowhere", 1), 1);
  ASSERT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(errors.reports[0].second, "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67nowhere\x82\xaa\x82\xc8\x82\xa2");
  EXPECT_EQ(gCallDepth, 0);
  EXPECT_EQ(state::gVarBankS[SysSlot::CallDepth], 0);

  errors.Clear();
  // A missing label counts as a failed call. Depth, slot 0's script, strings and position all
  // stay, and no sequence entry is added.
  EXPECT_EQ(StartScript("sub:nolabel", 1), 1);
  EXPECT_EQ(errors.reports.size(), 1u);
  EXPECT_TRUE(errors.Reported("\x83\x89\x83\x78\x83\x8b:NOLABEL"));
  EXPECT_EQ(gCallDepth, 0);
  EXPECT_EQ(gSlotScriptName[0], "_START");
  EXPECT_EQ(gSlotStrings[0].At(0), "A0");
  EXPECT_EQ(gSlotPosition[0], 6);
  EXPECT_EQ(gSequenceLog.Count(), 1);

  // An empty label starts at the top; names and labels ignore letter case.
  EXPECT_EQ(StartScript("SUB:", 0), 0);
  EXPECT_EQ(gSlotPosition[0], 0);
  EXPECT_EQ(StartScript("Sub:l1", 0), 0);
  EXPECT_EQ(gSlotPosition[0], 11);
}

TEST_F(ScriptSlotsTest, StartScriptResetsTheScriptSlotsAndTheWait) {
  WriteScripts({{"_start", TextScript("A", 1)}});
  LoadIndexes();
  state::gVarBankS[SysSlot::Negative] = 1;
  state::gVarBankS[SysSlot::ColourTone] = 0x01020304;
  state::gVarBankS[SysSlot::ForcedAuto] = 9;
  state::gScriptWait = state::kWaitClick;
  gCallDepth = 3;
  gBlockDepth = 4;
  // Started not as a call (0), StartScript clears these system slots, the wait state and both
  // depths.
  ASSERT_EQ(StartScript("_start", 0), 0);
  EXPECT_EQ(state::gVarBankS[SysSlot::Negative], 0);
  EXPECT_EQ(state::gVarBankS[SysSlot::ColourTone], 0);
  EXPECT_EQ(state::gVarBankS[SysSlot::ForcedAuto], 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  EXPECT_EQ(gCallDepth, 0);
  EXPECT_EQ(gBlockDepth, 0);
}

TEST_F(ScriptSlotsTest, TheCallStackHoldsTenLevels) {
  WriteScripts({{"loop", TextScript("A", 1)}});
  LoadIndexes();
  ASSERT_EQ(LoadScriptIntoSlot("loop", 0), 0);
  for (int i = 0; i < kMaxCallDepth; ++i) {
    gSlotPosition[0] = 100 + i;
    gBlockDepth = i;
    ASSERT_EQ(StartScript("loop", 1), 0) << i;
  }
  EXPECT_EQ(gCallDepth, 10);
  // gCallBlockDepths is indexed by the depth reached, so entry 10 holds 9, the block depth saved
  // by the tenth call.
  EXPECT_EQ(gCallBlockDepths[10], 9);
  errors.Clear();
  gSlotPosition[0] = 5;
  // An eleventh call fails with a report and leaves the depth and the position alone.
  EXPECT_EQ(StartScript("loop", 1), 1);
  EXPECT_EQ(gCallDepth, 10);
  EXPECT_EQ(gSlotPosition[0], 5);
  EXPECT_FALSE(errors.reports.empty());
  // Unwinding restores positions 109 down to 100 and block depths 9 down to 0, without stopping
  // the game.
  for (int i = kMaxCallDepth - 1; i >= 0; --i) {
    ASSERT_EQ(ReturnFromCall(), 0);
    EXPECT_EQ(gSlotPosition[0], 100 + i);
    EXPECT_EQ(gBlockDepth, i);
  }
  EXPECT_EQ(state::gGameMode, state::kModeScene);
}

TEST_F(ScriptSlotsTest, AReturnThatCannotReloadItsCallerStopsTheScenario) {
  WriteScripts({{"sub", TextScript("B", 1)}});
  LoadIndexes();
  gSlotScriptName[0] = "GONE";  // a caller whose entry is no longer in the archives
  gSlotPosition[0] = 40;
  // The caller name GONE is not in any archive, so the return cannot reload it. ReturnFromCall
  // gives 1, stops the game and still drops the depth to 0.
  ASSERT_EQ(StartScript("sub", 1), 0);
  EXPECT_EQ(ReturnFromCall(), 1);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_EQ(gCallDepth, 0);

  // RETURN with no call open stops as well: the main script's end, told of nothing
  // (the interpreter's tests tell the end that lost its call).
  state::gGameMode = state::kModeScene;
  errors.Clear();
  EXPECT_EQ(ReturnFromCall(), 1);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(ScriptSlotsTest, JumpToLabelAndSeekToLine) {
  CompiledScript s = TextScript("A", 5, "Mid", 3);
  s.code[6] = 4;  // line 1's record says line 4: lines need not rise
  WriteScripts({{"_start", s}});
  LoadIndexes();
  ASSERT_EQ(LoadScriptIntoSlot("_start", 0), 0);
  EXPECT_EQ(JumpToLabel("mid"), 0);
  // Three text records (18 bytes) plus the label record (5) give 23.
  EXPECT_EQ(gSlotPosition[0], 23);
  // A failed jump keeps the position and reports the label as written, in lower case.
  EXPECT_EQ(JumpToLabel("nope"), 1);
  EXPECT_EQ(gSlotPosition[0], 23);
  EXPECT_TRUE(errors.Reported("\x83\x89\x83\x78\x83\x8b:nope"));

  struct Case {
    int line, offset;
  } cases[] = {{-1, 0}, {0, 0}, {1, 6}, {3, 6}, {5, 35}, {6, 39}, {1000, 39}};  // 39: the final byte
  for (const Case& c : cases) {
    SeekMainScriptToLine(c.line);
    EXPECT_EQ(gSlotPosition[0], c.offset) << c.line;
  }
}

TEST_F(ScriptSlotsTest, LaterArchivesWinAndOnlySlotZeroTakesTheReadBase) {
  WriteScripts({{"pad", TextScript("P", 50)}, {"both", TextScript("first", 1)}});
  WriteScripts({{"both", TextScript("third", 2)}}, "kr_scr3.kru");
  LoadIndexes();
  gScriptReadBase = -7;
  // "both" appears in two archives; the copy from kr_scr3.kru is the one loaded. Loading into slot
  // 1 leaves gScriptReadBase at -7.
  ASSERT_EQ(LoadScriptIntoSlot("BOTH", 1), 0);
  EXPECT_EQ(gSlotStrings[1].At(0), "third0");
  EXPECT_EQ(gScriptReadBase, -7);
  EXPECT_EQ(gSequenceLog.Count(), 0);  // only slot 0 logs
  ASSERT_EQ(LoadScriptIntoSlot("pad", 0), 0);
  // pad is the first entry of kr_scr.kru, so its base is 0.
  EXPECT_EQ(gScriptReadBase, 0);
}

// Every prefix of a valid serialized script is stored as a separate entry. So are three copies
// with an oversized field or a changed final byte. Each must fail to load in slot 0 and in slot 1.
TEST_F(ScriptSlotsTest, DamagedEntriesAreRefusedWithTheSlotUnchanged) {
  CompiledScript good = TextScript("G", 2, "Lbl", 1);
  const Bytes whole = SerializeCompiledScript(good);
  std::vector<resources::EngineArchiveSource> entries;
  entries.push_back({"keep", Scrambled(SerializeCompiledScript(TextScript("K", 3, "KL", 0))), 0});
  for (std::size_t n = 0; n < whole.size(); ++n) {
    entries.push_back({"cut" + std::to_string(n), Scrambled(Bytes(whole.begin(), whole.begin() + n)), 0});
  }
  Bytes longCode = whole;
  longCode[4] = 0x61, longCode[5] = 0xEA;  // 60001 bytes of code
  Bytes manyLabels = whole;
  manyLabels[10] = 0x01, manyLabels[11] = 0x01;  // 257 labels
  Bytes unterminated = whole;
  unterminated.back() = 'X';
  entries.push_back({"longcode", Scrambled(longCode), 0});
  entries.push_back({"manylabels", Scrambled(manyLabels), 0});
  entries.push_back({"unterminated", Scrambled(unterminated), 0});
  entries.push_back({"whole", Scrambled(whole), 0});
  WriteArchive("kr_scr.kru", entries);
  LoadIndexes();

  for (int slot : {0, 1}) {
    ASSERT_EQ(LoadScriptIntoSlot("keep", slot), 0);
    gSlotPosition[slot] = 9;
    // The read base is set so that a failed load into slot 0 that touched it would be caught.
    gScriptReadBase = 123;
    const Bytes code(gSlotCode[slot], gSlotCode[slot] + gSlotCodeLength[slot]);
    std::vector<std::string> names;
    for (std::size_t n = 0; n < whole.size(); ++n) names.push_back("cut" + std::to_string(n));
    names.insert(names.end(), {"longcode", "manylabels", "unterminated"});
    for (const std::string& name : names) {
      EXPECT_EQ(LoadScriptIntoSlot(name, slot), 1) << name;
      EXPECT_EQ(Bytes(gSlotCode[slot], gSlotCode[slot] + gSlotCodeLength[slot]), code) << name;
      EXPECT_EQ(gSlotStrings[slot].items, (std::vector<std::string>{"K0", "K1", "K2"})) << name;
      EXPECT_EQ(gSlotLabelNames[slot].items, std::vector<std::string>{"KL"}) << name;
      EXPECT_EQ(gSlotLabelOffsets[slot][0], 5) << name;
      EXPECT_EQ(gSlotPosition[slot], 9) << name;
      EXPECT_EQ(gSlotScriptName[slot], "KEEP") << name;
      EXPECT_EQ(gScriptReadBase, 123) << name;
    }
    // The intact entry still loads afterwards, so the failures left the archive usable.
    EXPECT_EQ(LoadScriptIntoSlot("whole", slot), 0);
    EXPECT_EQ(gSlotStrings[slot].At(1), "G1");
  }
}

TEST_F(ScriptSlotsTest, DescramblingMatchesAHandComputedVector) {
  // The stored bytes fit only one key, so other builds skip the test.
  if (std::string_view(resources::kScriptScrambleKey) != "Halcyon4E7B21") {
    GTEST_SKIP() << "this build uses another script key";
  }
  // END record and the string "ABCDEFGHIJ", scrambled by hand from byte 16 with key
  // characters 3 ('c') onward, wrapping to character 0 ('H') at byte 26.
  const Bytes stored = {0x10, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                        0x00, 0x01, 0x00, 0x00, 0x00, 0x9D, 0x87, 0x92, 0xB1, 0xCC, 0xFC,
                        0x0B, 0x01, 0x12, 0x14, 0xFE, 0xE6, 0xDC, 0xE6, 0xD1, 0x91};
  WriteArchive("kr_scr.kru", {{"hand", stored, 0}});
  LoadIndexes();
  ASSERT_EQ(LoadScriptIntoSlot("hand", 1), 0);
  EXPECT_EQ(Bytes(gSlotCode[1], gSlotCode[1] + gSlotCodeLength[1]), (Bytes{0, 0, 1, Op::End, 0}));
  EXPECT_EQ(gSlotStrings[1].items, std::vector<std::string>{"ABCDEFGHIJ"});
}

// A container built by hand, packed by the packer command, loaded from the archive and run
// through its expressions.
TEST_F(ScriptSlotsTest, HandBuiltContainerPackedByTheToolLoadsAndEvaluates) {
  CompiledScript s;
  // Builds one record with the same layout as TextScript, its length byte counting the opcode plus
  // the operands.
  auto record = [&](int line, uint8_t op, const Bytes& operands) {
    s.code.insert(s.code.end(), {static_cast<uint8_t>(line), 0, static_cast<uint8_t>(1 + operands.size()), op});
    s.code.insert(s.code.end(), operands.begin(), operands.end());
  };
  record(0, LineOp::Calc, EncodeExpression("V1 = 20 + 2 * 3"));
  // The label record is 5 bytes (4 header bytes and one operand), so the label points just after
  // it.
  s.labelOffsets.push_back(static_cast<uint16_t>(s.code.size() + 5));
  s.labelNames.push_back("check");
  record(1, LineOp::Label, {0});
  record(2, Op::If, EncodeExpression("V1 = 66 && D7 = 0"));
  record(3, LineOp::Calc, EncodeExpression("D7[V2] = 70000 - V1"));
  record(4, Op::End, {});
  s.code.push_back(0);
  s.sourceLineCount = 5;
  const Bytes plain = SerializeCompiledScript(s);
  std::ofstream("test.cmp", std::ios::binary).write(reinterpret_cast<const char*>(plain.data()),
                                                    static_cast<std::streamsize>(plain.size()));
  // The packer is given a first base of 40, which LoadScriptIntoSlot must hand on as
  // gScriptReadBase.
  ASSERT_EQ(test::RunTool("kru-pack", {"scripts", "kr_scr.kru", "--first-base", "40", "_start=test.cmp"}), 0);
  LoadIndexes();

  ASSERT_EQ(LoadScriptIntoSlot("_START", 0), 0);
  EXPECT_EQ(gScriptReadBase, 40);
  EXPECT_EQ(Bytes(gSlotCode[0], gSlotCode[0] + gSlotCodeLength[0]), s.code);
  EXPECT_EQ(FindSlotLabel(0, "CHECK"), s.labelOffsets[0]);

  std::fill(std::begin(state::gVarBankV), std::end(state::gVarBankV), 0);
  std::fill(std::begin(state::gVarBankD), std::end(state::gVarBankD), 0);
  state::gVarBankV[2] = 1;
  std::vector<int> conditions;
  RecordHead head;
  // Walks the records with ReadRecordHead. Operands begin 4 bytes into each record, and each
  // evaluated expression must end exactly at the next record.
  for (int at = 0; ReadRecordHead(std::span(gSlotCode[0], static_cast<std::size_t>(gSlotCodeLength[0])), at, head);
       at = head.Next()) {
    gOperandCursor = at + 4;
    if (head.opcode == LineOp::Calc) EvaluateExpression(kStatementMode, 0);
    if (head.opcode == Op::If) conditions.push_back(EvaluateExpression(kConditionMode, 0));
    if (head.opcode == LineOp::Calc || head.opcode == Op::If) {
      EXPECT_EQ(gOperandCursor, head.Next());
    }
  }
  EXPECT_EQ(state::gVarBankV[1], 66);  // (20 + 2) * 3, left to right
  // "V1 = 66 && D7 = 0" holds once the first Calc has set V1.
  EXPECT_EQ(conditions, std::vector<int>{1});
  // D7[V2] with V2 = 1 names D8, which gets 70000 - 66 = 69934.
  EXPECT_EQ(state::gVarBankD[8], 70000 - 66);
  EXPECT_TRUE(errors.reports.empty());
}

}  // namespace
}  // namespace koru::script
