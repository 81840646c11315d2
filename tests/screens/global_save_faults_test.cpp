// The global data (read lines, seen pictures, global flags, settings) under a
// failure of every kind at every file call of its writes: the save with slot
// 0 (as at exit, a game clear and the configuration screen's close) and the
// write after a global-flag command run through the dispatcher; then more
// saves and a start. No slot's save changes, the file holds the old data or
// the new wholly, the start leaves no temporary behind, and a save with slot 0
// that did not reach its file answers so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/file_calls.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/slot_files.h"
#include "state/variables.h"
#include "support/file_call_counts.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

enum class Write { SaveWithSlotZero, FlagCommand };

struct GlobalFaultCase {
  const char* name;
  Write write;
  platform::FileFault fault;
  bool faultsGoOn = false;  // every call from the failed one fails too (a disk gone bad), until the next save
};

void PrintTo(const GlobalFaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasFlag(const std::vector<uint8_t>& file, int n) {
  return file.size() > screens::kGlobalEBankAt + n / 8 && (file[screens::kGlobalEBankAt + n / 8] & (1 << (n % 8))) != 0;
}

class GlobalSaveFaults : public InterpreterTest, public ::testing::WithParamInterface<GlobalFaultCase> {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    save_ = folder_ / "save";
    fs::create_directories(save_);
    screens::gSaveFolder = save_.string();
    screens::gGlobalFileUnreadable = false;
  }

  fs::path Global() const { return save_ / "save00.sav"; }

  // Two slot saves and a global file that holds E1; memory holds E40 besides.
  // Answers the file as it is and as the write makes it.
  void Arrange(std::vector<uint8_t>& old, std::vector<uint8_t>& made) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(save_)) fs::remove_all(entry.path(), ec);
    for (const char* slot : {"save01.sav", "save02.sav"}) std::ofstream(save_ / slot) << slot;
    screens::LoadGlobalSaveData();  // no file: the defaults
    state::SetGlobalFlag(1);
    ASSERT_EQ(screens::SaveGame(0), 0);
    old = Bytes(Global());
    ASSERT_TRUE(HasFlag(old, 1));
    state::SetGlobalFlag(40);
    const bool replaces = GetParam().write == Write::FlagCommand;
    made = screens::BuildGlobalSaveImage(old, replaces ? screens::GlobalWrite::Replace : screens::GlobalWrite::Merge);
    if (GetParam().write == Write::FlagCommand) Run1("*FLAGSET E,40,40,1\n*STOP");
  }

  // The write under test, with the seam set: 1 when it answers a failure.
  int Written() {
    if (GetParam().write == Write::SaveWithSlotZero) return screens::SaveGame(0);
    Frame();
    return 0;  // the command answers nothing
  }

  // Every name but the two slot saves and the global file.
  std::vector<std::string> Strays() const {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(save_)) {
      const std::string name = entry.path().filename().string();
      if (name != "save00.sav" && name != "save01.sav" && name != "save02.sav") strays.push_back(name);
    }
    return strays;
  }

  // The start: what a crash left is put right and the global file read.
  void Start() {
    screens::RecoverSaveFolder();
    EXPECT_EQ(Strays(), std::vector<std::string>{});
    EXPECT_EQ(screens::LoadGlobalSaveData(), screens::GlobalRead::Loaded);
  }

  void ExpectSlotsKept() const {
    for (const char* slot : {"save01.sav", "save02.sav"}) {
      const std::vector<uint8_t> bytes = Bytes(save_ / slot);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), slot);
    }
  }

  fs::path save_;
};

TEST_P(GlobalSaveFaults, KeepTheGlobalDataOldOrNewAndLoseNoSave) {
  const std::vector<CallRole> roles = ReplacementRoles(Global().string(), "the global data");
  const bool kill = GetParam().fault == platform::FileFault::Kill;
  std::string missing = "<not made>";
  int faults = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> old, made;
    ASSERT_NO_FATAL_FAILURE(Arrange(old, made));
    platform::FileCallSeam seam{0, n, GetParam().fault};
    seam.faultsGoOn = GetParam().faultsGoOn;
    seam.recording = true;
    bool reached = false;
    if (kill) {
      reached = KilledInAChild(seam, [this] { Written(); }, roles, missing);
    } else {
      platform::gFileCalls = seam;
      const int result = Written();
      reached = platform::gFileCalls.calls >= n;
      if (!reached) missing = RoleMissing(platform::gFileCalls.record, roles);
      platform::gFileCalls = {};
      // Only the file as it was is a failure.
      if (GetParam().write == Write::SaveWithSlotZero) {
        EXPECT_EQ(result != 0, Bytes(Global()) == old);
      }
    }
    const std::vector<uint8_t> now = Bytes(Global());
    EXPECT_TRUE(now == old || now == made) << "the global data mixed or gone";
    if (reached) {
      ++faults;
    } else {
      EXPECT_EQ(now, made);
    }

    // A kill ends the game, which starts again; a failure lets it go on.
    if (kill) Start();
    state::SetGlobalFlag(40);
    state::SetGlobalFlag(41);
    EXPECT_EQ(screens::SaveGame(0), 0);
    Start();
    const std::vector<uint8_t> kept = Bytes(Global());
    for (int flag : {1, 40, 41}) EXPECT_TRUE(HasFlag(kept, flag)) << "E" << flag;
    ExpectSlotsKept();
    if (!reached) break;
  }
  // Faults were put in at each call the write must make through the seam.
  EXPECT_GE(faults, static_cast<int>(roles.size()));
  EXPECT_TRUE(missing.empty()) << "not made through the file calls: " << missing;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlobalSaveFaults,
    ::testing::Values(GlobalFaultCase{"SaveWithSlotZeroFails", Write::SaveWithSlotZero, platform::FileFault::Fail},
                      GlobalFaultCase{"SaveWithSlotZeroOnADiskGoneBad", Write::SaveWithSlotZero,
                                      platform::FileFault::Fail, true},
                      GlobalFaultCase{"SaveWithSlotZeroKilled", Write::SaveWithSlotZero, platform::FileFault::Kill},
                      GlobalFaultCase{"FlagCommandFails", Write::FlagCommand, platform::FileFault::Fail},
                      GlobalFaultCase{"FlagCommandOnADiskGoneBad", Write::FlagCommand, platform::FileFault::Fail,
                                      true},
                      GlobalFaultCase{"FlagCommandKilled", Write::FlagCommand, platform::FileFault::Kill}),
    [](const ::testing::TestParamInfo<GlobalFaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
