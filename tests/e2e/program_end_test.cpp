// How the program ends when something goes wrong while the game runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "platform/file_calls.h"
#include "platform/instance_lock.h"
#include "platform/kit_graph.h"
#include "platform/kit_sound.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/termination.h"
#include "presentation/movies.h"
#include "presentation/transitions.h"
#include "screens/save_files.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/variables.h"
#include "support/program_process.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class ProgramEndTest : public SampleChapterTest {};

// One movie after another, each with its sound, for ever.
constexpr char kMovieLoop[] = "!G52=2\n:loop\n*ANIM HARBOUR\n*ANIM LAMP.MPG\n*JMP _start:loop\n";

// An error that reaches the entry is said on standard error; the shutdown
// still closes the window and writes the global data, the lock is given back,
// and the status is 1.
TEST_F(ProgramEndTest, AnErrorIsReportedAndTheShutdownStillRuns) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  checkStderr_ = false;  // read here
  ::testing::internal::CaptureStderr();
  const int status = Run([](uint32_t presents) {
    if (presents == 5) throw std::runtime_error("a test's error");
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("a test's error"), std::string::npos) << err;
  EXPECT_FALSE(platform::KitIsInitialized());
  EXPECT_TRUE(std::filesystem::exists("save/save00.sav"));
  ASSERT_TRUE(platform::AcquireInstanceLock(core::InstanceLockPath()));
  platform::ReleaseInstanceLock();
}

// What a crash cut short is put right as the game starts: a move's stranded
// swap file goes back to its slot when it reads as a save (other bytes stay
// aside), and the temporaries of unfinished writes of the engine's own files
// go from the save folder, the settings folder (the game's own file) and the
// data folder; what is not the engine's own, and links, stay.
TEST_F(ProgramEndTest, TheStartPutsRightWhatACrashLeft) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
  const fs::path save = root_ / "data" / "save";
  const fs::path settings = root_ / "settings";
  fs::create_directories(save);
  fs::create_directories(settings);
  // A save as the sample makes them (80 x 60 thumbnails).
  const std::vector<uint8_t> saved = screens::EncodeSlotSave(screens::SlotSave{}, 80, 60);
  write(save / "save03.sav", "slot 3's save, moved onto slot 4");
  write(save / "swap.3.4.0badf00d", std::string(saved.begin(), saved.end()));
  write(save / "save05.sav", "slot 5's save, moved onto slot 6");
  write(save / "swap.5.6.0badf00d", std::string(12345, '\x5a'));
  write(save / "save05.sav.0123456789abcdef.tmp", "a save cut short");
  write(save / "notes.txt.0123456789abcdef.tmp", "the player's notes");
  write(settings / "灯台の手紙.ini.0123456789abcdef.tmp", "settings cut short");  // the sample's key
  write(settings / "game.ini.0123456789abcdef.tmp", "another game's settings");
  write(settings / "notes.txt.0123456789abcdef.tmp", "the player's notes");
  write(root_ / "data" / "_FONTSET.KRU.0123456789abcdef.tmp", "an atlas cut short");
  write(root_ / "data" / "kr_scr.kru.0123456789abcdef.tmp", "a tool's write going on");
  write(root_ / "outside", "outside");
  fs::create_symlink(root_ / "outside", save / "save06.sav.0123456789abcdef.tmp");

  const int status = Run([this](uint32_t presents) {
    if (presents == 3) Close(presents);
  });
  EXPECT_EQ(status, 0);
  std::ifstream moved(save / "save04.sav", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(moved)), std::istreambuf_iterator<char>()),
            std::string(saved.begin(), saved.end()));
  EXPECT_FALSE(fs::exists(save / "swap.3.4.0badf00d"));
  EXPECT_FALSE(fs::exists(save / "save06.sav"));
  std::error_code ec;
  EXPECT_EQ(fs::file_size(save / "swap.5.6.0badf00d", ec), 12345u);
  EXPECT_FALSE(fs::exists(save / "save05.sav.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(save / "notes.txt.0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(settings / "灯台の手紙.ini.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(settings / "game.ini.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(settings / "notes.txt.0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "data" / "_FONTSET.KRU.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "data" / "kr_scr.kru.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::is_symlink(save / "save06.sav.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "outside"));
}

// The save folder's files (the global data and the game's lock aside) with
// their bytes, and the quick-save page's slot files among them (the sample's
// page 10, slots 91-100).
using Files = std::map<std::string, std::string>;

bool GlobalDataOrLock(const std::filesystem::path& file) {
  return file.filename() == "save00.sav" || file.filename() == core::kInstanceLockFile;
}

Files SaveFolderFiles(const std::filesystem::path& save) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(save)) {
    const std::string name = entry.path().filename().string();
    if (GlobalDataOrLock(entry.path())) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

Files QuickPage(const Files& files) {
  Files page;
  for (int slot = 91; slot <= 100; ++slot) {
    const std::string name = "save" + std::to_string(slot) + ".sav";
    if (files.count(name) != 0) page[name] = files.at(name);
  }
  return page;
}

// The save folder made to hold `files` (the global data and the lock as they are).
void PutBack(const std::filesystem::path& save, const Files& files) {
  for (const auto& entry : std::filesystem::directory_iterator(save)) {
    if (!GlobalDataOrLock(entry.path())) std::filesystem::remove(entry.path());
  }
  for (const auto& [name, bytes] : files) std::ofstream(save / name, std::ios::binary) << bytes;
}

// A page waits for its click and no question stands over it.
bool PageUnasked() {
  return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 && state::gConfirmKind == 0;
}

// Two quick saves made with S, then a third killed at each of its file calls
// in turn, in a child of the running game (the key through the input poll, the
// kill by SIGKILL). Where a kill left the quick-save page neither as it was nor
// as the save makes it, the next start makes it one or the other as a whole,
// leaves nothing but slot files, and L loads the newest save of that page.
TEST_F(ProgramEndTest, AQuickSaveKilledAtAnyCallLeavesThePageOldOrNew) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(StartWith("!S1=1\n!V1=1\nOne.\n!V1=2\nTwo.\n!V1=3\nThree.\n"));
  const fs::path save = root_ / "data" / "save";
  Files before, after;
  std::vector<Files> kills;
  bool inChild = false;
  int childPresents = 0, step = 0, n = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (inChild) {
                // Saved (unless killed on the way): the child ends.
                if (++childPresents > 300) ::_exit(4);
                if (childPresents > 3 && !backend_->HasQueuedEvents()) {
                  ::_exit(platform::gFileCalls.calls >= n ? 3 : 0);
                }
                return;
              }
              if (backend_->HasQueuedEvents() || closed_ || !PageUnasked()) return;
              switch (step++) {
                case 0:
                case 2: return Key(presents, state::kKeyS);  // with V1 = 1, then 2
                case 1:
                case 3: return Key(presents, state::kKeyEnter);
                default: break;
              }
              before = SaveFolderFiles(save);
              for (n = 1; n < 1000; ++n) {
                const pid_t child = ::fork();
                if (child == 0) {
                  inChild = true;
                  platform::gFileCalls = {0, n, platform::FileFault::Kill};
                  return Key(presents, state::kKeyS);
                }
                int status = 0;
                if (child < 0 || ::waitpid(child, &status, 0) != child) break;
                const Files now = SaveFolderFiles(save);
                PutBack(save, before);
                if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
                  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                  after = now;
                  break;
                }
                kills.push_back(now);
              }
              Close(presents);
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_EQ(QuickPage(before).size(), 2u);
  ASSERT_EQ(QuickPage(after).size(), 3u);
  EXPECT_GE(kills.size(), 4u);

  // The slots change one by one, so some kills leave the page torn on disk.
  int torn = 0;
  for (std::size_t k = 0; k < kills.size(); ++k) {
    const Files page = QuickPage(kills[k]);
    if (page == QuickPage(before) || page == QuickPage(after)) continue;
    SCOPED_TRACE("killed at call " + std::to_string(k + 1));
    ++torn;
    PutBack(save, kills[k]);
    platform::ResetKit();
    backend_ = &platform::UseHeadlessBackend();
    closed_ = false;
    bool loadAsked = false;
    int loadedV1 = 0;
    EXPECT_EQ(Run([&](uint32_t presents) {
                if (backend_->HasQueuedEvents() || closed_ || !PageUnasked()) return;
                if (presentation::gTransition.type != 0) return;
                if (!loadAsked) {
                  loadAsked = true;
                  return Key(presents, state::kKeyL);
                }
                loadedV1 = state::gVarBankV[1];
                Close(presents);
              }),
              0);
    const Files now = SaveFolderFiles(save);
    EXPECT_TRUE(QuickPage(now) == QuickPage(before) || QuickPage(now) == QuickPage(after));
    EXPECT_EQ(loadedV1, QuickPage(now) == QuickPage(after) ? 3 : 2);
    for (const auto& [name, bytes] : now) EXPECT_TRUE(name.starts_with("save") && name.ends_with(".sav")) << name;
  }
  EXPECT_GE(torn, 1);
}

// Millisecond counters wrap: a game started just before the 32-bit counter
// passes 2^31 (24.8 days of uptime) or 2^32 (49.7 days) plays on as before.
TEST_F(ProgramEndTest, FramesAreTimedAcrossTheClocksWrap) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  for (const uint32_t start : {0x7FFFFF00u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    platform::ResetKit();
    backend_ = &platform::UseHeadlessBackend();
    backend_->AdvanceClock(start);
    closed_ = false;
    const int status = Run([this](uint32_t presents) {
      if (presents == 60) Close(presents);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(stuck_);
    // Frames kept their pace: no present was followed by a sleep of a wrapped length.
    for (uint32_t ms : backend_->SleepLog()) EXPECT_LE(ms, 16u);
  }
}

// SIGTERM while a movie plays with its sound: the shutdown releases every kit
// object (graphs, the movie with its decoder and sound, soft images, sounds)
// before the program returns, so that nothing is left for the destructors of
// the kit's static tables, which run after the subsystems they would reach.
TEST_F(ProgramEndTest, ASignalDuringAMovieLeavesNoKitObjectForTheExit) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kMovieLoop));
  bool signalled = false;
  const int status = Run([&](uint32_t) {
    if (signalled || presentation::gMovieGraph == -1 || presentation::gMovieEnded != 0) return;
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play && e.path.starts_with("kr_anim")) signalled = true;
    }
    if (signalled) ::raise(SIGTERM);
  });
  platform::ResetTerminationForTests();
  EXPECT_TRUE(signalled);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(platform::LiveGraphCount(), 0u);
  EXPECT_EQ(platform::LiveSoftImageCount(), 0u);
  EXPECT_EQ(platform::KitLiveSoundCount(), 0u);
}

// The same loop as a program of its own, ended by SIGTERM: its exit, static
// destructors included, ends with status 0 and nothing thrown or reported.
TEST_F(ProgramEndTest, TheMovieLoopAsAProgramEndsCleanlyOnSigterm) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kMovieLoop));
  const int status = RunProgramUntilSignal(root_, root_ / "data", SIGTERM, {"KORU_BACKEND=headless"});
  std::ifstream in(root_ / "out.txt", std::ios::binary);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << out;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << out;
  EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

}  // namespace
}  // namespace koru::test
