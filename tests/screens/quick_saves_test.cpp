// Quick and automatic saves on scripts run through the dispatcher: the rotation
// of the set's files, what keeps the rotation inside its page, refusals that
// must leave every file as it was, failed calls and kills at every point and
// the saves after them, how often failures are told where nothing can be
// saved, what the page holds besides saves, journals that must not be
// believed, the automatic save of a choice or click map and the load that
// shows it again, the quick load, and the probe for any save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_calls.h"
#include "platform/settings_store.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/screen_capture.h"
#include "presentation/transitions.h"
#include "resources/file_layer.h"
#include "screens/dialogs.h"
#include "screens/quick_saves.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "support/file_call_counts.h"
#include "support/permission_override.h"
#include "tests/presentation/choice_test_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;
using state::gVarBankS;
namespace S = state::SysSlot;

constexpr int kQuickFirst = 21;  // page 3 of ten slots
constexpr int kAutoFirst = 31;   // page 4

// A save of this game (a file that reads as one) under the scene title `title`,
// which a load puts back; it continues the running script from its start.
void WriteSave(const fs::path& path, const std::string& title) {
  screens::SlotSave save;
  save.header = "2001/02/03 04:05:06\n" + title;
  save.mainScript = script::gSlotScriptName[script::ScriptSlotId::MainSlot];
  save.nameSlots[5] = title;
  const std::vector<uint8_t> bytes = screens::EncodeSlotSave(save, 4, 3);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class QuickSavesTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    state::gConfig.thumbnailWidth = 4;
    state::gConfig.thumbnailHeight = 3;
    state::gConfig.slotColumns = 2;
    state::gConfig.slotRows = 5;
    state::gConfig.savePages = 20;
    state::gConfig.quickSavePage = 3;
    state::gConfig.autoSavePage = 4;
    platform::SetSettingsFolderForTests((folder_ / "settings").string());
    fs::create_directories(folder_ / "save");
    screens::gSaveFolder = (folder_ / "save").string();
    screens::gSlotsPerPage = 0;
    screens::gLatestSaveSlot = 0;
    screens::gQuickSaveForbidden = 0;
    for (int i = 0; i < screens::kSaveSlotTableSize; ++i) {
      screens::gSlotExists[i] = 0;
      screens::gSlotHeaders[i].clear();
    }
    gVarBankS[S::PlayState] = 1;
    presentation::gEffectWaitMode = 0;
  }
  // A game standing at its first page.
  void AtFirstPage() {
    Run1("one\ntwo\n*END\n");
    for (int f = 0; f < 20 && state::gScriptWait == state::kWaitNone; ++f) Frame();
    ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  }

  static void Mark(int slot, const std::string& text) {
    std::ofstream(screens::SaveFilePath(slot), std::ios::binary) << text;
  }
  static void MarkSave(int slot, const std::string& title) { WriteSave(screens::SaveFilePath(slot), title); }
  // What the tests call a save: by its scene title, "save" when it has none.
  static std::string Title(const std::string& header) {
    const std::size_t line = header.find('\n');
    const std::string title = line == std::string::npos ? header : header.substr(line + 1);
    return title.empty() ? "save" : title;
  }
  // Every entry of the save folder with its contents: real saves by Title,
  // "<dir>" for a folder, "<link to NAME>" for a link and "<other>" for
  // anything else that is no regular file.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
      const std::string name = entry.path().filename().string();
      if (name == Name(0)) continue;  // the global data, written with every save
      const fs::file_status status = entry.symlink_status();
      if (fs::is_symlink(status)) {
        files[name] = "<link to " + fs::read_symlink(entry.path()).filename().string() + ">";
      } else if (fs::is_directory(status)) {
        files[name] = "<dir>";
      } else if (!fs::is_regular_file(status)) {
        files[name] = "<other>";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        screens::SlotSave save;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        files[name] = screens::DecodeSlotSave(bytes, 4, 3, save, false) ? Title(save.header) : text;
      }
    }
    return files;
  }
  // The set that starts at `first` and the slot after it as the save screen
  // shows them: the saves by Title, under their slots' file names.
  static std::map<std::string, std::string> Shown(int first) {
    if (screens::gSlotsPerPage <= 0) screens::EnsureSlotPaging();
    screens::RefreshSaveLoadPage((first - 1) / screens::gSlotsPerPage);
    std::map<std::string, std::string> shown;
    for (int slot = first; slot <= first + 10; ++slot) {
      if (screens::gSlotExists[slot - 1] != 0) shown[Name(slot)] = Title(screens::gSlotHeaders[slot - 1]);
    }
    return shown;
  }
  // The set that starts at `first` and the slot after it as the slot files
  // read (saves by Title), under their file names.
  static std::map<std::string, std::string> Read(int first) {
    std::map<std::string, std::string> read;
    for (int slot = first; slot <= first + 10; ++slot) {
      std::vector<uint8_t> bytes;
      if (!screens::ReadSlotFile(slot, screens::SlotFileSize(4, 3), bytes)) continue;
      screens::SlotSave save;
      read[Name(slot)] = screens::DecodeSlotSave(bytes, 4, 3, save, false) ? Title(save.header)
                                                                          : std::string(bytes.begin(), bytes.end());
    }
    return read;
  }
  // Whether the player is told that a save failed.
  static bool Told() { return state::gConfirmKind == screens::kConfirmOkOnly; }
  // The number of the call of `kind` naming `path` that `save` makes, from a
  // run without faults (0 when it makes none). The run changes the folder.
  static int64_t CallNumber(platform::FileCall kind, const std::string& path, int (*save)()) {
    int64_t number = 0;
    platform::gFileCalls = {};
    platform::gFileCalls.owns = [&](platform::FileCall k, std::string_view p) {
      if (number == 0 && k == kind && p == path) number = platform::gFileCalls.calls + 1;
      return false;
    };
    save();
    platform::gFileCalls = {};
    screens::CloseConfirmPanel();
    return number;
  }
  static std::string Name(int slot) { return fs::path(screens::SaveFilePath(slot)).filename().string(); }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static bool ReadSave(int slot, screens::SlotSave& save) {
    std::vector<uint8_t> bytes;
    return screens::ReadWholeFile(screens::SaveFilePath(slot), screens::SlotFileSize(4, 3), bytes) &&
           screens::DecodeSlotSave(bytes, 4, 3, save);
  }
  static int SavedV(int slot, int index) {
    screens::SlotSave save;
    if (!ReadSave(slot, save)) return -99;
    return static_cast<int16_t>(save.banks[screens::kBanksVAt + 2 * index] | save.banks[screens::kBanksVAt + 2 * index + 1] << 8);
  }

};

// --- The rotation ------------------------------------------------------------------------

struct RotationCase {
  const char* name;
  std::vector<int> present;                 // slots of the set with a save (offsets from its first)
  std::map<int, std::string> afterwards;   // offset -> what the slot holds then
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class Rotation : public QuickSavesTest, public ::testing::WithParamInterface<RotationCase> {};

// The saves below the first free slot move up one; a full set loses its
// oldest; the slots around the set are not touched.
TEST_P(Rotation, MovesTheSavesUpToTheFirstFreeSlot) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  Mark(kQuickFirst - 1, "before the set");
  Mark(kQuickFirst + 10, "after the set");
  for (int offset : GetParam().present) Mark(kQuickFirst + offset, "old " + std::to_string(offset));
  ASSERT_EQ(screens::WriteQuickSave(), 0);

  std::map<std::string, std::string> expected = {{Name(kQuickFirst - 1), "before the set"},
                                                 {Name(kQuickFirst + 10), "after the set"}};
  for (const auto& [offset, text] : GetParam().afterwards) expected[Name(kQuickFirst + offset)] = text;
  EXPECT_EQ(Folder(), expected);
  EXPECT_EQ(screens::gLatestSaveSlot, 0);  // the quick page keeps the latest save as it was
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rotation,
    ::testing::Values(
        RotationCase{"EmptySet", {}, {{0, "save"}}},
        RotationCase{"FivePresent", {0, 1, 2, 3, 4},
                     {{0, "save"}, {1, "old 0"}, {2, "old 1"}, {3, "old 2"}, {4, "old 3"}, {5, "old 4"}}},
        RotationCase{"FullSetLosesItsOldest", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                     {{0, "save"}, {1, "old 0"}, {2, "old 1"}, {3, "old 2"}, {4, "old 3"}, {5, "old 4"},
                      {6, "old 5"}, {7, "old 6"}, {8, "old 7"}, {9, "old 8"}}},
        RotationCase{"StopsAtAGap", {0, 1, 3}, {{0, "save"}, {1, "old 0"}, {2, "old 1"}, {3, "old 3"}}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

// Three quick saves leave the newest first; the quick load takes it.
TEST_F(QuickSavesTest, ThreeQuickSavesAndTheQuickLoad) {
  Run1("!V1=1\none\n!V1=2\ntwo\n!V1=3\nthree\n!V1=4\nfour\n*END\n");
  for (int page = 1; page <= 3; ++page) {
    state::gScriptWait = state::kWaitNone;
    for (int f = 0; f < 20 && state::gScriptWait == state::kWaitNone; ++f) Frame();
    ASSERT_EQ(screens::WriteQuickSave(), 0) << page;
  }
  EXPECT_EQ(SavedV(kQuickFirst, 1), 3);
  EXPECT_EQ(SavedV(kQuickFirst + 1, 1), 2);
  EXPECT_EQ(SavedV(kQuickFirst + 2, 1), 1);
  EXPECT_FALSE(fs::exists(screens::SaveFilePath(kQuickFirst + 3)));
  // The save screen's record moved with the files.
  for (int slot = kQuickFirst; slot <= kQuickFirst + 3; ++slot) {
    EXPECT_EQ(screens::gSlotExists[slot - 1], slot < kQuickFirst + 3 ? 1 : 0) << slot;
    EXPECT_EQ(screens::gSlotHeaders[slot - 1].empty(), slot == kQuickFirst + 3) << slot;
  }

  state::gScriptWait = state::kWaitNone;
  for (int f = 0; f < 20 && state::gScriptWait == state::kWaitNone; ++f) Frame();
  ASSERT_EQ(state::gVarBankV[1], 4);
  screens::LoadLatestQuickSave();
  EXPECT_EQ(state::gVarBankV[1], 3);
}

// A page of fewer than ten slots rotates within itself.
TEST_F(QuickSavesTest, SmallPageKeepsItsSetToItself) {
  state::gConfig.slotRows = 2;  // four slots a page: the quick page is 9-12
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  for (int slot = 9; slot <= 13; ++slot) Mark(slot, "old " + std::to_string(slot));
  ASSERT_EQ(screens::WriteQuickSave(), 0);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{
                          {Name(9), "save"}, {Name(10), "old 9"}, {Name(11), "old 10"}, {Name(12), "old 11"}, {Name(13), "old 13"}}));
}

// --- Refusals ------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  void (*arrange)();
  bool told = false;  // a save the files refuse is told; one the game's state refuses is not
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public QuickSavesTest, public ::testing::WithParamInterface<RefusalCase> {};

// Whatever refuses the quick save is found before a file is deleted or moved.
TEST_P(Refusal, LeavesEveryFileUntouched) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  for (int slot = kQuickFirst; slot < kQuickFirst + 10; ++slot) Mark(slot, "old " + std::to_string(slot));
  GetParam().arrange();
  const std::map<std::string, std::string> before = Folder();
  EXPECT_EQ(screens::WriteQuickSave(), 1);
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(Told(), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(RefusalCase{"MenuLock", [] { gVarBankS[S::MenuLock] = 1; }},
                      RefusalCase{"ForbiddenByTheMenu", [] { screens::gQuickSaveForbidden = 1; }},
                      RefusalCase{"NoQuickPage", [] { state::gConfig.quickSavePage = 0; }},
                      RefusalCase{"NotPlaying", [] { gVarBankS[S::PlayState] = 0; }},
                      RefusalCase{"SceneReplay", [] { gVarBankS[S::PlayState] = 2; }},
                      RefusalCase{"EffectHoldsTheScript", [] { presentation::gEffectWaitMode = 1; }},
                      RefusalCase{"PageBeyondTheSlots", [] { state::gConfig.quickSavePage = 21; }},
                      // Every slot of the set holds something that is no save.
                      RefusalCase{"NoSlotTakesASave",
                                  [] {
                                    for (int slot = kQuickFirst; slot < kQuickFirst + 10; ++slot) {
                                      fs::remove(screens::SaveFilePath(slot));
                                      fs::create_directories(fs::path(screens::SaveFilePath(slot)) / "inside");
                                    }
                                  },
                                  true},
                      // A folder where the rotation keeps its journal.
                      RefusalCase{"JournalCannotBeWritten",
                                  [] {
                                    fs::create_directories(fs::path(screens::SaveFolderPath()) / "rotation.journal" /
                                                           "inside");
                                  },
                                  true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// --- Failures and crashes at every file call ----------------------------------------------

struct FaultCase {
  const char* name;
  int (*save)();                // the quick save, or the automatic one
  std::vector<int> present;     // offsets from the set's first slot holding a save
  bool linksMissing = false;    // a file system without hard links
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

int QuickSave() { return screens::WriteQuickSave(); }
// The automatic save answers nothing: it failed when the player is told so.
// Only its first failure since a save succeeded is told: each is taken as that.
int AutomaticSave() {
  screens::gAutomaticSaveFailureTold = false;
  screens::WriteAutoSave();
  return state::gConfirmKind == screens::kConfirmOkOnly ? 1 : 0;
}

// What a rotation into `count` slots from `first` must call, in this order:
// the new save's temporary made, written, synced and closed; beside each slot
// after the first, a second name (or, without links, a copy) of the file of
// the slot before it; the folder synced, so that those are on disk before the
// journal that names them; the journal written whole; each file put in its
// slot, the last slot first; the folder synced, so that the page is on disk
// before the journal goes; and the journal removed.
std::vector<CallRole> RotationRoles(int first, int count, bool linksMissing) {
  using platform::FileCall;
  const auto temporaryOf = [](int slot) {
    return [path = screens::SaveFilePath(slot)](const platform::MadeCall& c) { return IsTemporaryOf(c.path, path); };
  };
  const auto name = [](int slot) { return fs::path(screens::SaveFilePath(slot)).filename().string(); };
  std::vector<CallRole> roles = {{"the new save: its temporary made", FileCall::Create, temporaryOf(first)},
                                 {"the new save: written", FileCall::Write, temporaryOf(first)},
                                 {"the new save: synced", FileCall::Sync, temporaryOf(first)},
                                 {"the new save: closed", FileCall::Close, temporaryOf(first)}};
  for (int slot = first + 1; slot < first + count; ++slot) {
    if (linksMissing) {
      roles.push_back({"a copy written for " + name(slot), FileCall::Write, temporaryOf(slot)});
    } else {
      roles.push_back({"a second name made for " + name(slot), FileCall::Link,
                       [path = screens::SaveFilePath(slot)](const platform::MadeCall& c) {
                         return IsTemporaryOf(c.other, path);
                       }});
    }
  }
  roles.push_back({"the folder synced before the journal", FileCall::SyncFolder});
  const std::string journal = screens::SaveFolderPath() + "/rotation.journal";
  for (CallRole& role : ReplacementRoles(journal, "the journal")) roles.push_back(std::move(role));
  for (int slot = first + count - 1; slot >= first; --slot) {
    roles.push_back({name(slot) + " put in its place", FileCall::Rename,
                     [path = screens::SaveFilePath(slot)](const platform::MadeCall& c) {
                       return IsTemporaryOf(c.path, path) && c.other == path;
                     }});
  }
  roles.push_back({"the folder synced before the journal goes", FileCall::SyncFolder});
  roles.push_back({"the journal removed", FileCall::Remove,
                   [journal](const platform::MadeCall& c) { return c.path == journal; }});
  return roles;
}

class RotationFaults : public QuickSavesTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  int First() const { return GetParam().save == QuickSave ? kQuickFirst : kAutoFirst; }

  // The set as the case gives it, the slot after it used too.
  void Arrange() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) fs::remove_all(entry.path(), ec);
    for (int offset : GetParam().present) Mark(First() + offset, "old " + std::to_string(offset));
    Mark(First() + 10, "after the set");
    for (int i = 0; i < screens::kSaveSlotTableSize; ++i) screens::gSlotExists[i] = 0;
    state::gLoadJustFinished = state::gLoadInProgress = 0;
  }
  // What each slot of the set held before, and what it holds after a save.
  std::map<std::string, std::string> Before() const { return Folder(); }
  std::map<std::string, std::string> After(const std::map<std::string, std::string>& before) const {
    std::map<std::string, std::string> after = before;
    int end = First();
    while (end < First() + 9 && before.count(Name(end)) != 0) ++end;
    for (int slot = end; slot > First(); --slot) after[Name(slot)] = before.at(Name(slot - 1));
    after[Name(First())] = "save";
    return after;
  }
  // Each slot of the set holds its old file or its new one, whole.
  using Files = std::map<std::string, std::string>;
  void ExpectOldOrNew(const Files& before, const Files& after) const {
    const std::map<std::string, std::string> now = Folder();
    for (int slot = First(); slot <= First() + 10; ++slot) {
      const auto at = [&](const std::map<std::string, std::string>& m) {
        const auto it = m.find(Name(slot));
        return it == m.end() ? std::string("<none>") : it->second;
      };
      EXPECT_TRUE(at(now) == at(before) || at(now) == at(after)) << Name(slot) << " holds " << at(now);
    }
  }
  // Nothing but slot files in the save folder.
  void ExpectOnlySlotFiles() const {
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.rfind("save", 0) == 0 && name.ends_with(".sav")) << name;
    }
  }
  // The slots the save changes: the set's up to its first free one.
  int Changed() const {
    const std::vector<int>& present = GetParam().present;
    int changed = 1;
    while (changed < 10 && std::find(present.begin(), present.end(), changed - 1) != present.end()) ++changed;
    return changed;
  }
  // What the rotation must call, each call by its role.
  std::vector<CallRole> Needs() const { return RotationRoles(First(), Changed(), GetParam().linksMissing); }
  // The seam for the case, with `fault` at call n, counting the calls on the
  // page's own files.
  platform::FileCallSeam Seam(int n, platform::FileFault fault) const {
    platform::FileCallSeam seam{0, n, fault, false, GetParam().linksMissing};
    seam.owns = SaveFolderOwnFiles();
    seam.recording = true;
    return seam;
  }
};

// Every call that changes a file fails in turn. A call that fails before the
// new page is decided fails the save, which is told, and every file (the
// global data too) is as it was. One that fails once it is decided (one of
// its renames, the sync after them, removing the journal) leaves the page
// reading as the new one at once, told as failed while files wait for their
// slots, and whole once they take them: what changes a slot after the save
// (a copy onto the page's second slot) is not overwritten by that.
TEST_P(RotationFaults, AFailureAtAnyCallLeavesEveryFileAsItWas) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  platform::FileCallSeam made;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    Arrange();
    ASSERT_EQ(screens::SaveGame(0), 0);
    const std::map<std::string, std::string> before = Before();
    const std::string global = ReadText(screens::SaveFilePath(0));
    platform::gFileCalls = Seam(n, platform::FileFault::Fail);
    const int result = GetParam().save();
    made = platform::gFileCalls;
    const bool reached = made.calls >= n;
    platform::gFileCalls = {};
    EXPECT_EQ(Told(), result != 0);
    screens::CloseConfirmPanel();
    if (result != 0 && !fs::exists(folder_ / "save" / "rotation.journal")) {
      ASSERT_TRUE(reached);
      EXPECT_EQ(Folder(), before);
      EXPECT_EQ(ReadText(screens::SaveFilePath(0)), global);
      EXPECT_EQ(screens::gSlotExists[First() - 1], 0);
    } else {
      EXPECT_EQ(Read(First()), After(before));
      ASSERT_TRUE(screens::CopySlotFile(First() + 10, First() + 1, 1 << 20));
      screens::RecoverSaveFolder();
      Files expected = After(before);
      expected[Name(First() + 1)] = "after the set";
      EXPECT_EQ(Folder(), expected);
    }
    if (!reached) break;
  }
  // Faults were put in: the save made each call it must through the file calls.
  ExpectRolesMade(made.record, Needs());
}

// The save is killed at every call in turn, in a child process, as a player's
// kill or a crash would stop it. Each slot holds its old save or its new
// one all along, and after the start-up's recovery the page as a whole is the
// old page or the new one, with nothing but slot files left. The child that
// runs to the end tells which call it must make it did not.
TEST_P(RotationFaults, AKillAtAnyCallLeavesThePageOldOrNew) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  int kills = 0;
  std::string missing = "<not told>";
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    Arrange();
    const Files before = Before();
    const Files after = After(before);
    const bool killed = KilledInAChild(Seam(n, platform::FileFault::Kill), [] { GetParam().save(); }, Needs(), missing);
    ExpectOldOrNew(before, after);
    screens::RecoverSaveFolder();
    const Files page = Folder();
    EXPECT_TRUE(page == before || page == after) << ::testing::PrintToString(page);
    ExpectOnlySlotFiles();
    if (!killed) {
      EXPECT_EQ(page, after);
      break;
    }
    ++kills;
  }
  EXPECT_GE(kills, static_cast<int>(Needs().size()));
  EXPECT_TRUE(missing.empty()) << "not made through the file calls: " << missing;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotationFaults,
    ::testing::Values(FaultCase{"QuickIntoAnEmptySet", QuickSave, {}},
                      FaultCase{"QuickIntoThreeSaves", QuickSave, {0, 1, 2}},
                      FaultCase{"QuickIntoAFullSet", QuickSave, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      FaultCase{"QuickAcrossAGap", QuickSave, {0, 1, 3}},
                      FaultCase{"QuickWithoutLinks", QuickSave, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
                      FaultCase{"AutoIntoTwoSaves", AutomaticSave, {0, 1}},
                      FaultCase{"AutoIntoAFullSet", AutomaticSave, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// --- Saves that do not reach their page, and the saves after them --------------------------

// Three saves on the quick page and nothing else in the folder: "c" the newest.
void ThreeQuickSaves() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(screens::SaveFolderPath())) fs::remove_all(entry.path(), ec);
  for (const auto& [offset, title] : {std::pair{0, "c"}, std::pair{1, "b"}, std::pair{2, "a"}}) {
    WriteSave(screens::SaveFilePath(kQuickFirst + offset), title);
  }
}

// The first quick save's new page is decided, but the rename of the oldest
// save into the free slot fails; the game goes on and the player saves again.
// That save counts the page only once the first one's is whole: no save goes.
TEST_F(QuickSavesTest, APageLeftUnfinishedIsFinishedBeforeTheNextSaveCountsIt) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  ThreeQuickSaves();
  const int64_t n = CallNumber(platform::FileCall::Rename, screens::SaveFilePath(kQuickFirst + 3), QuickSave);
  ASSERT_GT(n, 0);
  ThreeQuickSaves();
  state::gNameSlots[9] = "first";
  platform::gFileCalls = {0, n, platform::FileFault::Fail};
  QuickSave();
  platform::gFileCalls = {};
  screens::CloseConfirmPanel();
  state::gNameSlots[9] = "second";
  ASSERT_EQ(QuickSave(), 0);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{Name(21), "second"},
                                                          {Name(22), "first"},
                                                          {Name(23), "c"},
                                                          {Name(24), "b"},
                                                          {Name(25), "a"}}));
}

// The rename of the new save into the page's first slot fails, once and then
// on every call (a disk gone bad): the save did not reach its page, and the
// player is told so. The save screen and the quick load never see a page that
// is neither the old one nor the new one, and once the disk works again the
// next save finishes the page first.
TEST_F(QuickSavesTest, ASaveThatDoesNotReachItsPageIsToldAndNoMixedPageIsShown) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  const std::map<std::string, std::string> before = {{Name(21), "c"}, {Name(22), "b"}, {Name(23), "a"}};
  const std::map<std::string, std::string> after = {
      {Name(21), "first"}, {Name(22), "c"}, {Name(23), "b"}, {Name(24), "a"}};
  for (const bool goesOn : {false, true}) {
    SCOPED_TRACE(goesOn ? "every call fails from there" : "one call fails");
    ThreeQuickSaves();
    const int64_t n = CallNumber(platform::FileCall::Rename, screens::SaveFilePath(kQuickFirst), QuickSave);
    ASSERT_GT(n, 0);
    ThreeQuickSaves();
    state::gNameSlots[9] = "first";
    platform::gFileCalls = {0, n, platform::FileFault::Fail};
    platform::gFileCalls.faultsGoOn = goesOn;
    EXPECT_EQ(QuickSave(), 1);
    EXPECT_TRUE(Told());
    screens::CloseConfirmPanel();
    const std::map<std::string, std::string> shown = Shown(kQuickFirst);
    EXPECT_TRUE(shown == before || shown == after) << ::testing::PrintToString(shown);
    state::gNameSlots[9] = "";
    screens::LoadLatestQuickSave();
    EXPECT_EQ(state::gNameSlots[9], shown.at(Name(kQuickFirst)));
    platform::gFileCalls = {};

    state::gNameSlots[9] = "second";
    ASSERT_EQ(QuickSave(), 0);
    std::map<std::string, std::string> expected = {{Name(21), "second"}};
    for (const auto& [name, title] : shown) expected[Name(std::stoi(name.substr(4)) + 1)] = title;
    EXPECT_EQ(Folder(), expected);
    EXPECT_EQ(Shown(kQuickFirst), expected);
  }
}

// A failed call of any kind at every point of a quick or automatic save, on
// an empty page, one partly filled and a full one, then two more saves: the
// failed save is told, the page shows the old page or the new one all along,
// and the saves after it leave every save that any of them did not rotate
// out, newest first, with nothing but slot files in the folder.
struct PageCase {
  const char* name;
  int (*save)();
  int saves;  // on the page before
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class FailedCallThenMoreSaves : public QuickSavesTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  int First() const { return GetParam().save == QuickSave ? kQuickFirst : kAutoFirst; }
  // The page with `title` saved into it.
  std::map<std::string, std::string> With(const std::map<std::string, std::string>& page,
                                          const std::string& title) const {
    std::map<std::string, std::string> next = {{Name(First()), title}};
    for (int slot = First(); slot < First() + 9; ++slot) {
      const auto it = page.find(Name(slot));
      if (it == page.end()) break;
      next[Name(slot + 1)] = it->second;
    }
    return next;
  }
};

TEST_P(FailedCallThenMoreSaves, LoseNoSaveAndShowNoMixedPage) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  int (*save)() = GetParam().save;
  bool reached = true;
  std::vector<platform::MadeCall> failed;  // the call each round made fail
  for (int n = 1; reached; ++n) {
    // The page is looked at on the save screen, which finishes what waits, or
    // only read, so that the next save is the first to find it waiting.
    for (const bool onTheScreen : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "call " << n << (onTheScreen ? ", the save screen" : ", read"));
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(folder_ / "save")) fs::remove_all(entry.path(), ec);
      for (int i = 0; i < GetParam().saves; ++i) MarkSave(First() + i, "old " + std::to_string(i));
      screens::CloseConfirmPanel();
      state::gLoadJustFinished = state::gLoadInProgress = 0;
      const std::map<std::string, std::string> before = Shown(First());

      state::gNameSlots[9] = "first";
      platform::gFileCalls = {0, n, platform::FileFault::Fail};
      platform::gFileCalls.recording = true;
      const int result = save();
      reached = platform::gFileCalls.calls >= n;
      if (reached && onTheScreen) failed.push_back(platform::gFileCalls.record[static_cast<std::size_t>(n - 1)]);
      platform::gFileCalls = {};
      EXPECT_EQ(Told(), result != 0);
      const std::map<std::string, std::string> shown = onTheScreen ? Shown(First()) : Read(First());
      EXPECT_TRUE(shown == before || shown == With(before, "first")) << ::testing::PrintToString(shown);
      if (result == 0) {
        EXPECT_EQ(shown, With(before, "first"));
      }
      screens::CloseConfirmPanel();

      std::map<std::string, std::string> expected = shown;
      for (const char* title : {"second", "third"}) {
        state::gNameSlots[9] = title;
        ASSERT_EQ(save(), 0);
        expected = With(expected, title);
      }
      EXPECT_EQ(Shown(First()), expected);
      EXPECT_EQ(Folder(), expected);
    }
  }
  // Each call the save must make was made to fail in its turn.
  ExpectRolesMade(failed, RotationRoles(First(), std::min(GetParam().saves + 1, 10), false));
}

INSTANTIATE_TEST_SUITE_P(Pages, FailedCallThenMoreSaves,
                         ::testing::Values(PageCase{"QuickOnAnEmptyPage", QuickSave, 0},
                                           PageCase{"QuickOnAPartlyFilledPage", QuickSave, 4},
                                           PageCase{"QuickOnAFullPage", QuickSave, 10},
                                           PageCase{"AutomaticOnAnEmptyPage", AutomaticSave, 0},
                                           PageCase{"AutomaticOnAPartlyFilledPage", AutomaticSave, 4},
                                           PageCase{"AutomaticOnAFullPage", AutomaticSave, 10}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// --- A save folder that cannot be written --------------------------------------------------

// What succeeds between the automatic saves that fail.
enum class Between { AQuickSave, ASaveIntoASlot, AnAutomaticSave };
struct ToldOnceCase {
  const char* name;
  Between between;
};

void PrintTo(const ToldOnceCase& c, std::ostream* os) { *os << c.name; }

class AutomaticSaveFailure : public QuickSavesTest, public ::testing::WithParamInterface<ToldOnceCase> {
 protected:
  // From now on every file call fails, as in a save folder the game may not
  // write (a read-only install) or on a full disk.
  static void Unwritable() {
    platform::gFileCalls = {0, 1, platform::FileFault::Fail};
    platform::gFileCalls.faultsGoOn = true;
  }
  // The next choice opens, its automatic save taken, and the player answers
  // it (dismissing a panel first): whether a panel told of a failed save.
  bool NextChoice() {
    StepToChoice();
    EXPECT_EQ(state::gGameMode, state::kModeChoice);
    const bool told = Told();
    screens::CloseConfirmPanel();
    MoveTo(0, 0);  // so that the pointer moves onto the item and hovers it
    Press((presentation::gAreaLeft[0] + presentation::gAreaRight[0]) / 2,
          (presentation::gAreaTop[0] + presentation::gAreaBottom[0]) / 2);
    EXPECT_LT(StepToScene(), 200);
    return told;
  }
};

// Every choice takes an automatic save, and each fails: the player is told
// once, not at every choice, while each save the player asks for is told.
// Once a save succeeds, the next automatic save that fails is told again, once.
TEST_P(AutomaticSaveFailure, IsToldOnceUntilASaveSucceeds) {
  std::string script;
  for (int i = 1; i <= 7; ++i) script += "*SELECT\n{\n<" + std::to_string(i) + "\n!V2=" + std::to_string(i) + "\n}\n";
  Run1(script + "*END\n");
  EXPECT_FALSE(NextChoice());
  ASSERT_TRUE(fs::exists(screens::SaveFilePath(kAutoFirst)));
  Unwritable();
  EXPECT_TRUE(NextChoice());
  EXPECT_FALSE(NextChoice());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(QuickSave(), 1);
    EXPECT_TRUE(Told()) << "quick save " << i;
    screens::CloseConfirmPanel();
  }
  EXPECT_FALSE(NextChoice());
  platform::gFileCalls = {};
  switch (GetParam().between) {
    case Between::AQuickSave: ASSERT_EQ(QuickSave(), 0); break;
    case Between::ASaveIntoASlot: ASSERT_EQ(screens::SaveGame(1), 0); break;
    case Between::AnAutomaticSave: EXPECT_FALSE(NextChoice()); break;
  }
  screens::CloseConfirmPanel();
  Unwritable();
  EXPECT_TRUE(NextChoice());
  EXPECT_FALSE(NextChoice());
  platform::gFileCalls = {};
}

INSTANTIATE_TEST_SUITE_P(Table, AutomaticSaveFailure,
                         ::testing::Values(ToldOnceCase{"AQuickSave", Between::AQuickSave},
                                           ToldOnceCase{"ASaveIntoASlot", Between::ASaveIntoASlot},
                                           ToldOnceCase{"AnAutomaticSave", Between::AnAutomaticSave}),
                         [](const ::testing::TestParamInfo<ToldOnceCase>& info) { return std::string(info.param.name); });

// --- The quick load ----------------------------------------------------------------------------

struct QuickLoadCase {
  const char* name;
  std::map<int, std::string> page;  // offset from the page's first slot -> a save's title, or "bytes:" + what else the file holds
  std::string loaded;               // the title the quick load takes ("" none: the player is told there is none)
};

void PrintTo(const QuickLoadCase& c, std::ostream* os) { *os << c.name; }

class QuickLoad : public QuickSavesTest, public ::testing::WithParamInterface<QuickLoadCase> {};

// L loads the newest quick save there is: the page's first slot, or when the
// player deleted it, or it cannot be loaded, the next that can; with none it
// tells so. Nothing on the page changes.
TEST_P(QuickLoad, TakesTheNewestThereIsOrTellsThereIsNone) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  for (const auto& [offset, held] : GetParam().page) {
    if (held.starts_with("bytes:")) {
      Mark(kQuickFirst + offset, held.substr(6));
    } else {
      MarkSave(kQuickFirst + offset, held);
    }
  }
  const std::map<std::string, std::string> before = Folder();
  state::gNameSlots[9] = "playing";
  backend_->Queue({backend_->PresentCount(), Kind::KeyDown, state::kKeyL, 0});
  backend_->Queue({backend_->PresentCount() + 1, Kind::KeyUp, state::kKeyL, 0});
  Step();
  Step();
  const std::string& loaded = GetParam().loaded;
  EXPECT_EQ(state::gNameSlots[9], loaded.empty() ? "playing" : loaded);
  EXPECT_EQ(state::gConfirmKind, loaded.empty() ? screens::kConfirmOkOnly : 0);
  EXPECT_EQ(Folder(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuickLoad,
    ::testing::Values(QuickLoadCase{"TheNewest", {{0, "c"}, {1, "b"}}, "c"},
                      QuickLoadCase{"FirstSlotDeleted", {{1, "b"}, {2, "a"}}, "b"},
                      QuickLoadCase{"FirstSlotDamaged", {{0, "bytes:damaged"}, {1, "b"}}, "b"},
                      QuickLoadCase{"OnlyALaterSlot", {{7, "a"}}, "a"},
                      QuickLoadCase{"None", {}, ""},
                      QuickLoadCase{"NoneThatLoads", {{0, "bytes:damaged"}, {2, "bytes:also damaged"}}, ""}),
    [](const ::testing::TestParamInfo<QuickLoadCase>& info) { return std::string(info.param.name); });

// --- What the page holds besides saves ---------------------------------------------------

// What stands where the rotation keeps its journal and cannot be read as one
// (a folder, a file that cannot be read) refuses every quick and automatic
// save, and each is told; the next start puts it aside, whole, and saves go on.
struct BlockerCase {
  const char* name;
  void (*plant)(const fs::path& journal);
  const char* within;  // the file of what was planted that shows it whole ("" for itself)
  const char* holds;   // and what it holds
};

void PrintTo(const BlockerCase& c, std::ostream* os) { *os << c.name; }

class JournalBlocked : public QuickSavesTest, public ::testing::WithParamInterface<BlockerCase> {};

constexpr char kListedJournal[] = "save21.sav.0123456789abcdef.tmp\n";

TEST_P(JournalBlocked, EachSaveIsToldAndTheStartPutsItAside) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  ThreeQuickSaves();
  const fs::path journal = folder_ / "save" / "rotation.journal";
  GetParam().plant(journal);
  {
    const WithoutPermissionOverride asAPlayer;
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      char byte = 0;
      ASSERT_LT(::read(fd, &byte, 1), 0) << "the journal reads";
      ::close(fd);
    }
    const std::map<std::string, std::string> before = Folder();
    EXPECT_EQ(QuickSave(), 1);
    EXPECT_TRUE(Told());
    screens::CloseConfirmPanel();
    state::gLoadJustFinished = state::gLoadInProgress = 0;
    screens::WriteAutoSave();
    EXPECT_TRUE(Told());
    screens::CloseConfirmPanel();
    EXPECT_EQ(Folder(), before);

    screens::RecoverSaveFolder();
    EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
    state::gNameSlots[9] = "new";
    EXPECT_EQ(QuickSave(), 0);
    EXPECT_FALSE(Told());
  }
  EXPECT_EQ(Shown(kQuickFirst), (std::map<std::string, std::string>{
                                    {Name(21), "new"}, {Name(22), "c"}, {Name(23), "b"}, {Name(24), "a"}}));
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
    const fs::path shows = *GetParam().within ? entry.path() / GetParam().within : entry.path();
    if (entry.path().filename().string().starts_with("rotation.journal.") &&
        ReadText(shows.string()) == GetParam().holds) {
      ++kept;
    }
  }
  EXPECT_EQ(kept, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalBlocked,
    ::testing::Values(BlockerCase{"Folder",
                                  [](const fs::path& journal) {
                                    fs::create_directories(journal / "inside");
                                    std::ofstream(journal / "inside" / "note") << "kept";
                                  },
                                  "inside/note", "kept"},
                      // A journal no read can open: its mode grants nothing, as
                      // one another user left would.
                      BlockerCase{"UnreadableFile",
                                  [](const fs::path& journal) {
                                    std::ofstream(journal) << kListedJournal;
                                    fs::permissions(journal, fs::perms::none);
                                  },
                                  "", kListedJournal}),
    [](const ::testing::TestParamInfo<BlockerCase>& info) { return std::string(info.param.name); });

// What lies under a slot's name of the page and is no regular file (a link,
// even to a save, a FIFO, a folder) is no save: the saves rotate past it,
// newest first, it stays as it is where it is, and no temporary is left.
struct ObstacleCase {
  const char* name;
  void (*plant)(const fs::path& at);
  std::string shows;  // in Folder
};

void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }

class Obstacle : public QuickSavesTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacle, StaysWhereItIsAndTheSavesRotatePastIt) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  const fs::path outside = folder_ / "outside.sav";
  WriteSave(outside, "outside");
  struct Layout {
    const char* name;
    int at;                      // offset of the planted entry
    std::vector<int> saves;      // offsets holding saves, newest first
    std::vector<int> afterwards; // offsets holding saves after two quick saves, newest first
  };
  const Layout layouts[] = {
      {"at the first slot", 0, {1, 2}, {1, 2, 3, 4}},
      {"between saves", 1, {0, 2}, {0, 2, 3, 4}},
      {"in a full set", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) fs::remove_all(entry.path(), ec);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < layout.saves.size(); ++i) {
      titles.push_back("old " + std::to_string(i));
      MarkSave(kQuickFirst + layout.saves[i], titles.back());
    }
    GetParam().plant(screens::SaveFilePath(kQuickFirst + layout.at));
    for (const char* title : {"first", "second"}) titles.insert(titles.begin(), title);
    for (const char* title : {"first", "second"}) {
      state::gNameSlots[9] = title;
      EXPECT_EQ(QuickSave(), 0);
      EXPECT_FALSE(Told());
      screens::CloseConfirmPanel();
    }
    std::map<std::string, std::string> expected = {{Name(kQuickFirst + layout.at), GetParam().shows}};
    for (std::size_t i = 0; i < layout.afterwards.size(); ++i) expected[Name(kQuickFirst + layout.afterwards[i])] = titles[i];
    EXPECT_EQ(Folder(), expected);
    state::gNameSlots[9] = "";
    screens::LoadLatestQuickSave();
    EXPECT_EQ(state::gNameSlots[9], "second");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Obstacle,
    ::testing::Values(
        ObstacleCase{"LinkToASave", [](const fs::path& at) { fs::create_symlink(at.parent_path().parent_path() / "outside.sav", at); },
                     "<link to outside.sav>"},
        ObstacleCase{"Fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "<other>"},
        ObstacleCase{"Folder", [](const fs::path& at) { fs::create_directories(at / "inside"); }, "<dir>"}),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) { return std::string(info.param.name); });

// A journal is believed only for a rotation this engine makes, in a state its
// placing passes through: the slots of one rotation set, from its first on,
// passing over only what holds no save, up to the set's first free slot or its
// end; the new save a save of this game with no other name; each file still to
// be placed over a slot's file a second name (or a copy) of the file of the
// slot before it while that slot still waits for its own; and each slot's file
// carried on before it is overwritten. Any other journal moves nothing into a
// slot: each slot keeps its save, whatever the journal names is kept out of the
// page, and a file outside the folder stays as it is. The page holds "c", "b"
// and "a" in slots 21 to 23.
struct JournalCase {
  const char* name;
  // Plants the journal's files beside the three saves; answers the journal.
  std::string (*plant)(const fs::path& save, const fs::path& outside);
  std::map<std::string, std::string> afterwards;  // the folder after the start
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

class ForeignJournal : public QuickSavesTest, public ::testing::WithParamInterface<JournalCase> {};

// A temporary of slot n's file, as the rotation names them.
std::string Staged(int slot) { return screens::SaveFileName(slot) + ".0123456789abcdef.tmp"; }
std::string StagedLines(std::initializer_list<int> slots) {
  std::string journal;
  for (int slot : slots) journal += Staged(slot) + "\n";
  return journal;
}
// `to` becomes a second name of `from`'s file.
void Link(const fs::path& save, const std::string& from, const std::string& to) {
  fs::remove(save / to);
  fs::create_hard_link(save / from, save / to);
}
// `to` becomes a copy of `from`'s file, with no other name.
void Copy(const fs::path& save, const std::string& from, const std::string& to) {
  fs::copy_file(save / from, save / to, fs::copy_options::overwrite_existing);
}

const std::map<std::string, std::string> kThreeSaves = {{"save21.sav", "c"}, {"save22.sav", "b"}, {"save23.sav", "a"}};
const std::map<std::string, std::string> kRotated = {
    {"save21.sav", "new"}, {"save22.sav", "c"}, {"save23.sav", "b"}, {"save24.sav", "a"}};

TEST_P(ForeignJournal, MovesNothingIntoASlot) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  ThreeQuickSaves();
  const fs::path save = folder_ / "save";
  const fs::path outside = folder_ / "outside.sav";
  WriteSave(outside, "outside");
  std::ofstream(save / "rotation.journal") << GetParam().plant(save, outside);
  screens::RecoverSaveFolder();
  EXPECT_EQ(Folder(), GetParam().afterwards);
  std::map<std::string, std::string> shown;
  for (const auto& [name, title] : GetParam().afterwards) {
    const int slot = std::stoi(name.substr(4));
    if (slot >= kQuickFirst && slot <= kQuickFirst + 10 && !title.starts_with("<")) shown[name] = title;
  }
  EXPECT_EQ(Shown(kQuickFirst), shown);
  EXPECT_EQ(ReadText(outside.string()).size(), screens::SlotFileSize(4, 3));
  EXPECT_EQ(fs::hard_link_count(outside), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignJournal,
    ::testing::Values(
        JournalCase{"TextForASlotWithASave",
                    [](const fs::path& save, const fs::path&) {
                      std::ofstream(save / Staged(23)) << "eleven byte";
                      return StagedLines({23});
                    },
                    kThreeSaves},
        JournalCase{"AFileOutsideAsTheNewSave",
                    [](const fs::path& save, const fs::path& outside) {
                      fs::create_hard_link(outside, save / Staged(21));
                      return StagedLines({21});
                    },
                    kThreeSaves},
        JournalCase{"AFileOutsideFurtherOn",
                    [](const fs::path& save, const fs::path& outside) {
                      WriteSave(save / Staged(21), "new");
                      fs::create_hard_link(outside, save / Staged(22));
                      return StagedLines({21, 22});
                    },
                    kThreeSaves},
        JournalCase{"AnotherSlotsSave",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save23.sav", Staged(22));
                      return StagedLines({21, 22});
                    },
                    kThreeSaves},
        // A copy of slot 21's save as slot 23's new file.
        JournalCase{"ACopyOfTheFirstSlotForTheThird",
                    [](const fs::path& save, const fs::path&) {
                      Copy(save, "save21.sav", Staged(23));
                      return StagedLines({23});
                    },
                    kThreeSaves},
        // Slot 22 passed over, though it holds a save: "a" would go, and
        // with the rest of the rotation, the page would be out of order.
        JournalCase{"AGap",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(23));
                      return StagedLines({21, 23});
                    },
                    kThreeSaves},
        JournalCase{"AGapInAWholeRotation",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 23, 24});
                    },
                    kThreeSaves},
        // Slot 5 lies on no rotation page.
        JournalCase{"ASlotOnNoRotationPage",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / "save05.sav", "five");
                      Copy(save, "save21.sav", Staged(5));
                      return StagedLines({5});
                    },
                    {{"save05.sav", "five"}, {"save21.sav", "c"}, {"save22.sav", "b"}, {"save23.sav", "a"}}},
        // The rotation's last slot taken while slot 24 is free: "a" would go.
        JournalCase{"ARotationCutShortOfTheFreeSlot",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(22));
                      Link(save, "save22.sav", Staged(23));
                      return StagedLines({21, 22, 23});
                    },
                    kThreeSaves},
        // The first file placed already, the second a second name of what
        // slot 21 holds now.
        JournalCase{"ASecondNameOfASlotPlacedAlready",
                    [](const fs::path& save, const fs::path&) {
                      Link(save, "save21.sav", Staged(22));
                      return StagedLines({21, 22});
                    },
                    kThreeSaves},
        JournalCase{"ASecondNameOfASlotPlacedAlreadyInAWholeRotation",
                    [](const fs::path& save, const fs::path&) {
                      Link(save, "save21.sav", Staged(22));
                      Link(save, "save22.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 22, 23, 24});
                    },
                    kThreeSaves},
        // The new save over slot 21, whose file no slot after it holds.
        JournalCase{"TheNewSaveOverAFileNotCarriedOn",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      return StagedLines({21, 22, 23});
                    },
                    kThreeSaves},
        // A file waiting after one placed: slot 22's file would go.
        JournalCase{"AFileWaitingAfterOnePlaced",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save22.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 22, 23, 24});
                    },
                    kThreeSaves},
        // The rotation's own files, as a crash leaves them before, during and
        // after their placing, last slot first.
        JournalCase{"ItsOwnFiles",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(22));
                      Link(save, "save22.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        JournalCase{"ItsOwnFilesHalfPlaced",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(22));
                      Link(save, "save23.sav", "save24.sav");
                      Link(save, "save22.sav", "save23.sav");
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        JournalCase{"ItsOwnFilesButTheNewSavePlaced",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save23.sav", "save24.sav");
                      Link(save, "save22.sav", "save23.sav");
                      Link(save, "save21.sav", "save22.sav");
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        // Placed first slot first, as an earlier build did: slot 21's old
        // file has no name but its temporary.
        JournalCase{"ItsOwnFilesPlacedFirstSlotFirst",
                    [](const fs::path& save, const fs::path&) {
                      fs::rename(save / "save21.sav", save / Staged(22));
                      WriteSave(save / "save21.sav", "new");
                      Link(save, "save22.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        // Placed from both ends: first slot first by the earlier build, then
        // last slot first by a finish that a rename which failed stopped.
        JournalCase{"ItsOwnFilesPlacedFromBothEnds",
                    [](const fs::path& save, const fs::path&) {
                      fs::rename(save / "save21.sav", save / Staged(22));
                      WriteSave(save / "save21.sav", "new");
                      Link(save, "save23.sav", "save24.sav");
                      Link(save, "save22.sav", Staged(23));
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        // Copies where the file system has no links.
        JournalCase{"ItsOwnCopies",
                    [](const fs::path& save, const fs::path&) {
                      WriteSave(save / Staged(21), "new");
                      Copy(save, "save21.sav", Staged(22));
                      Copy(save, "save23.sav", "save24.sav");
                      Copy(save, "save22.sav", "save23.sav");
                      return StagedLines({21, 22, 23, 24});
                    },
                    kRotated},
        // Past a slot that holds no save, which stays where it is.
        JournalCase{"ItsOwnFilesPastAFolder",
                    [](const fs::path& save, const fs::path&) {
                      fs::remove(save / "save22.sav");
                      fs::create_directories(save / "save22.sav" / "inside");
                      WriteSave(save / Staged(21), "new");
                      Link(save, "save21.sav", Staged(23));
                      Link(save, "save23.sav", Staged(24));
                      return StagedLines({21, 23, 24});
                    },
                    {{"save21.sav", "new"}, {"save22.sav", "<dir>"}, {"save23.sav", "c"}, {"save24.sav", "a"}}},
        // A full set: the oldest save goes.
        JournalCase{"ItsOwnFilesOnAFullSet",
                    [](const fs::path& save, const fs::path&) {
                      for (int slot = 24; slot <= 30; ++slot) {
                        WriteSave(save / screens::SaveFileName(slot), std::to_string(slot));
                      }
                      WriteSave(save / Staged(21), "new");
                      for (int slot = 22; slot <= 30; ++slot) {
                        Link(save, "save" + std::to_string(slot - 1) + ".sav", Staged(slot));
                      }
                      return StagedLines({21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
                    },
                    {{"save21.sav", "new"}, {"save22.sav", "c"}, {"save23.sav", "b"}, {"save24.sav", "a"},
                     {"save25.sav", "24"}, {"save26.sav", "25"}, {"save27.sav", "26"}, {"save28.sav", "27"},
                     {"save29.sav", "28"}, {"save30.sav", "29"}}}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

// A journal that lists anything but temporaries of slot files is none this
// engine wrote: the start moves nothing into a slot and removes it. A listed
// name that holds a link is not moved either.
TEST_F(QuickSavesTest, AJournalOfOtherNamesMovesNothing) {
  const fs::path save = folder_ / "save";
  const std::string staged = "save22.sav.0123456789abcdef.tmp";
  std::ofstream(save / "outside") << "outside";
  const std::vector<std::string> journals = {staged + "\n../outside\n", staged + "\n" + staged + "\n", staged,
                                             "save201.sav.0123456789abcdef.tmp\n", "save00.sav.0123456789abcdef.tmp\n",
                                             "outside\n", "\n"};
  for (const std::string& journal : journals) {
    SCOPED_TRACE(journal);
    Mark(22, "slot 22");
    std::ofstream(save / staged) << "staged";
    std::ofstream(save / "rotation.journal") << journal;
    screens::RecoverSaveFolder();
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{Name(22), "slot 22"}, {"outside", "outside"}}));
  }
  fs::remove(screens::SaveFilePath(22));
  fs::create_symlink(save / "outside", save / staged);
  std::ofstream(save / "rotation.journal") << staged << "\n";
  screens::RecoverSaveFolder();
  EXPECT_FALSE(fs::exists(fs::symlink_status(screens::SaveFilePath(22))));
  EXPECT_FALSE(fs::exists(save / "rotation.journal"));
  EXPECT_TRUE(fs::is_symlink(save / staged));
  EXPECT_EQ(ReadText((save / "outside").string()), "outside");
}

// --- Automatic saves ---------------------------------------------------------------------

constexpr const char* kMap = "#RULE_MAP_OLD\n:M\nTYPE,0\n1,120,110,520,150\n1,120,170,520,210\n";

class AutoSave : public QuickSavesTest, public ::testing::WithParamInterface<const char*> {};

// A choice or click map opening inside a block is saved with the open choice
// not counted, so the load opens it again at the same depth; the choice that
// load shows again takes no automatic save of its own.
TEST_P(AutoSave, TakenAsTheChoiceOpensAndNotAgainAfterALoad) {
  const std::string head = GetParam();
  Scripts({{"_start", "!V1=1\n*IF V1=1\n{\n" + head + "\n{\n<Yes\n!V2=1\n<No\n!V2=2\n}\n!V3=V2+10\n}\n!V4=1\n*END\n"},
           {"_MAP", kMap}});
  Start();
  StepToChoice();
  ASSERT_NE(state::gGameMode, state::kModeScene);
  ASSERT_EQ(script::gBlockDepth, 2);
  screens::SlotSave save;
  ASSERT_TRUE(ReadSave(kAutoFirst, save));
  EXPECT_EQ(screens::SavedSValue(save, S::BlockDepth), 1);
  EXPECT_EQ(screens::SavedSValue(save, 805), state::gGameMode);

  ASSERT_EQ(screens::LoadGame(kAutoFirst), 0);
  StepToChoice();
  ASSERT_NE(state::gGameMode, state::kModeScene);
  EXPECT_EQ(script::gBlockDepth, 2);
  EXPECT_FALSE(fs::exists(screens::SaveFilePath(kAutoFirst + 1)));

  Press(300, 205);  // "No": the second plate (200-239) or area (170-209)
  StepToScene();
  Play();
  EXPECT_EQ(state::gVarBankV[3], 12);
  EXPECT_EQ(state::gVarBankV[4], 1);
  EXPECT_EQ(script::gBlockDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Heads, AutoSave, ::testing::Values("*SELECT", "*CLICKMAP M"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(1, 6) == "SELECT" ? std::string("Select") : std::string("ClickMap");
                         });

TEST_F(QuickSavesTest, AutoSaveOnlyInAGameWithoutMenuLock) {
  Scripts({{"_start", "*SELECT\n{\n<a\n!V2=1\n}\n*END\n"}});
  for (const auto& [playState, lock] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{1, 1}}) {
    gVarBankS[S::PlayState] = playState;
    gVarBankS[S::MenuLock] = lock;
    Start();
    state::gGameMode = state::kModeScene;
    StepToChoice();
    ASSERT_EQ(state::gGameMode, state::kModeChoice);
    presentation::EndChoiceSelect();
    EXPECT_TRUE(Folder().empty()) << playState << " " << lock;
  }
}

// --- The probe -----------------------------------------------------------------------------

TEST_F(QuickSavesTest, ProbeTellsWhetherAnySlotFileExists) {
  gVarBankS[S::NoSaveExists] = 0;
  screens::ProbeAnySaveExists();
  EXPECT_EQ(gVarBankS[S::NoSaveExists], 1);
  Mark(150, "x");
  screens::ProbeAnySaveExists();
  EXPECT_EQ(gVarBankS[S::NoSaveExists], 0);
}

}  // namespace
}  // namespace koru::test
