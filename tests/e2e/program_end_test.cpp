// How the program ends when something goes wrong while the game runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/frame_loop.h"
#include "platform/instance_lock.h"
#include "platform/kit_graph.h"
#include "platform/kit_sound.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/termination.h"
#include "presentation/movies.h"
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
  ::testing::internal::CaptureStderr();
  const int status = Run([](uint32_t presents) {
    if (presents == 5) throw std::runtime_error("a test's error");
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("a test's error"), std::string::npos) << err;
  EXPECT_FALSE(platform::KitIsInitialized());
  EXPECT_TRUE(std::filesystem::exists("save/save00.sav"));
  ASSERT_TRUE(platform::AcquireInstanceLock(core::InstanceLockName()));
  platform::ReleaseInstanceLock();
}

// What a crash cut short is put right as the game starts: a move's stranded
// swap file goes back to its slot, and the temporaries of unfinished writes
// go from the save folder, the settings folder and (for the engine's own
// files) the data folder; what is not the engine's own, and links, stay.
TEST_F(ProgramEndTest, TheStartPutsRightWhatACrashLeft) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
  const fs::path save = root_ / "data" / "save";
  const fs::path settings = root_ / "settings";
  fs::create_directories(save);
  fs::create_directories(settings);
  write(save / "save03.sav", "slot 3's save, moved onto slot 4");
  write(save / "swap.3.4.0badf00d", "slot 4's save");
  write(save / "save05.sav.0123456789abcdef.tmp", "a save cut short");
  write(settings / "game.ini.0123456789abcdef.tmp", "settings cut short");
  write(root_ / "data" / "_FONTSET.KRU.0123456789abcdef.tmp", "an atlas cut short");
  write(root_ / "data" / "kr_scr.kru.0123456789abcdef.tmp", "a tool's write going on");
  write(root_ / "outside", "outside");
  fs::create_symlink(root_ / "outside", save / "save06.sav.0123456789abcdef.tmp");

  const int status = Run([this](uint32_t presents) {
    if (presents == 3) Close(presents);
  });
  EXPECT_EQ(status, 0);
  std::ifstream moved(save / "save04.sav", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(moved)), std::istreambuf_iterator<char>()), "slot 4's save");
  EXPECT_FALSE(fs::exists(save / "swap.3.4.0badf00d"));
  EXPECT_FALSE(fs::exists(save / "save05.sav.0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(settings / "game.ini.0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(root_ / "data" / "_FONTSET.KRU.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "data" / "kr_scr.kru.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::is_symlink(save / "save06.sav.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(root_ / "outside"));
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
