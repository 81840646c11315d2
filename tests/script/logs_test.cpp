/*
 * Tests the debug log lines. AddLogLine files each line into the pane list of its kind and, when
 * gLogSequence or gLogErrors is on, also into the sequence or error log. SaveDebugLogs writes
 * those logs to files in the current folder. Each test runs in a fresh scratch folder made current
 * in SetUp; TearDown restores the previous folder and deletes the scratch one.
 */
#include "script/logs.h"
#include "state/variables.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace koru::script {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so CR LF pairs are kept exactly as written.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Panes, logs and switches are globals shared by all tests, so each test clears them first.
    for (auto& l : gDebugPaneLines) l.Clear();
    gSequenceLog.Clear();
    gErrorLog.Clear();
    gLogSequence = 0;
    gLogErrors = 0;
    dir = test::ScratchFolder() / "logs";
    fs::create_directories(dir);
    old = fs::current_path();
    // The log files are checked by bare names, so the scratch folder is made current to keep them
    // inside it.
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  fs::path dir, old;
};

TEST_F(LogsTest, PaneListsDropTheOldestTwentyPastAHundred) {
  for (int i = 0; i < 102; ++i) AddLogLine(0, std::to_string(i));
  // The 102nd line finds 101 lines: the 20 oldest go before it is added.
  ASSERT_EQ(gDebugPaneLines[0].Count(), 82);
  EXPECT_EQ(gDebugPaneLines[0].At(0), "20");
  EXPECT_EQ(gDebugPaneLines[0].At(81), "101");
  // Error-kind lines are added past the hundred-line mark to show their pane is never trimmed.
  for (int i = 0; i < 150; ++i) AddLogLine(kLogKindError, "e");
  EXPECT_EQ(gDebugPaneLines[kLogKindError].Count(), 150);  // errors are never trimmed
  // A kind outside the panes changes none of them, and no log either.
  gLogSequence = gLogErrors = 1;
  std::vector<int> counts;
  for (const auto& pane : gDebugPaneLines) counts.push_back(pane.Count());
  AddLogLine(kLogKindCount, "ignored");
  AddLogLine(-1, "ignored");
  for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(gDebugPaneLines[k].Count(), counts[k]) << k;
  EXPECT_EQ(gSequenceLog.Count(), 0);
  EXPECT_EQ(gErrorLog.Count(), 0);
}

// Lines added while a switch is off are not kept for later, and kind 0 reaches only its own pane.
TEST_F(LogsTest, SequenceAndErrorLinesReachTheirLogsOnlyWhenSwitchedOn) {
  AddLogLine(kLogKindSequence, "A");
  AddLogLine(kLogKindError, "x");
  EXPECT_EQ(gSequenceLog.Count(), 0);
  EXPECT_EQ(gErrorLog.Count(), 0);
  gLogSequence = 1;
  gLogErrors = 1;
  AddLogLine(kLogKindSequence, "B");
  AddLogLine(kLogKindError, "y");
  AddLogLine(0, "z");
  EXPECT_EQ(gSequenceLog.items, std::vector<std::string>{"B"});
  EXPECT_EQ(gErrorLog.items, std::vector<std::string>{"y"});
}

// With both switches off, no file is made. With them on, lines are joined by CR LF with none after
// the last, and an existing error file is overwritten.
TEST_F(LogsTest, SaveWritesOnlySwitchedOnLogsWithCrLf) {
  SaveDebugLogs();
  EXPECT_FALSE(fs::exists("_LOG_SEQ.TXT"));
  EXPECT_FALSE(fs::exists("_LOG_ERR.TXT"));

  gLogSequence = 1;
  gLogErrors = 1;
  AddLogLine(kLogKindSequence, "_start");
  AddLogLine(kLogKindSequence, "_START\x81\xa8SUB");
  // The error entry keeps nothing, so the error log is written empty.
  state::ReportScriptError(state::kErrorPlay, state::kMsgVariableRange);
  { std::ofstream("_LOG_ERR.TXT") << "old contents"; }
  SaveDebugLogs();
  EXPECT_EQ(ReadFile("_LOG_SEQ.TXT"), "_start\r\n_START\x81\xa8SUB");
  ASSERT_TRUE(fs::exists("_LOG_ERR.TXT"));
  EXPECT_EQ(ReadFile("_LOG_ERR.TXT"), "");
}

// ReportScriptError only forwards to gScriptErrorSink when one is set, and adds nothing to
// gErrorLog. ReportCompileError reaches the sink with kErrorCompile.
TEST_F(LogsTest, ErrorEntryOnlyCallsTheSink) {
  state::ReportScriptError(state::kErrorPlay, "no sink");  // returns with nothing attached
  int kind = 0;
  std::string text;
  state::gScriptErrorSink = [&](int k, std::string_view t) {
    kind = k;
    text = t;
  };
  ReportCompileError("bad");
  // The sink is cleared so later tests do not call a lambda holding dangling references.
  state::gScriptErrorSink = nullptr;
  EXPECT_EQ(kind, state::kErrorCompile);
  EXPECT_EQ(text, "bad");
  EXPECT_EQ(gErrorLog.Count(), 0);
}

}  // namespace
}  // namespace koru::script
