#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/frame_loop.h"
#include "platform/instance_lock.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status;
  std::string output;
};

// Runs the koru program in `dir` on the headless backend and collects what it prints.
// A run that does not end by itself is stopped after 20 s (status 124).
RunResult RunKoruIn(const fs::path& dir, const fs::path& runtimeDir, const std::string& argument = "") {
  const fs::path out = runtimeDir / "out.txt";
  // The player's settings go to the scratch folder too, never to the real ones.
  const std::string command = "cd '" + dir.string() + "' && KORU_BACKEND=headless XDG_RUNTIME_DIR='" +
                              runtimeDir.string() + "' XDG_CONFIG_HOME='" + runtimeDir.string() + "' timeout 20 '" +
                              KORU_TOOLS_DIR + "/koru' " + argument + " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(out);
  return {status, text.str()};
}

fs::path MakeTempDir(const char* name) {
  const fs::path dir = koru::test::ScratchFolder() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteEmptyRecord(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream record(dir / "_CONFIG.KRU", std::ios::binary);
  record << std::string(4096, '\0');
}

// The lock the program takes when it starts in `dir`.
std::string LockNameIn(const fs::path& dir) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::string name = koru::core::InstanceLockName();
  fs::current_path(here);
  return name;
}

TEST(Program, SaysWhyWithoutAConfigurationRecord) {
  const fs::path dir = MakeTempDir("koru-noconfig");
  const fs::path runtime = MakeTempDir("koru-noconfig-run");
  const RunResult r = RunKoruIn(dir, runtime);
  EXPECT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_NE(r.output.find("_CONFIG.KRU"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(dir.string()), std::string::npos) << r.output;
  // Nothing was created in the folder: no save folder, no logs.
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
  fs::remove_all(runtime);
}

// A data folder without its script archive, and one whose archive has no "_start":
// the player's notice, the reason on standard error, status 1.
TEST(Program, SaysWhyWithoutItsScripts) {
  const fs::path dir = MakeTempDir("koru-noscripts");
  const fs::path runtime = MakeTempDir("koru-noscripts-run");
  const fs::path sources = MakeTempDir("koru-noscripts-src");
  {
    std::ofstream record(dir / "_CONFIG.KRU", std::ios::binary);
    record << std::string(4096, '\0');
  }
  RunResult r = RunKoruIn(dir, runtime);
  EXPECT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_NE(r.output.find("kr_scr.kru"), std::string::npos) << r.output;
  // Nothing is written into a folder that holds no game: no save folder, no global data.
  EXPECT_FALSE(fs::exists(dir / "save"));

  std::ofstream(sources / "other.S") << "text\n";
  const std::string make = std::string("'") + KORU_TOOLS_DIR + "/kru-make' -o '" + dir.string() + "' '" +
                           sources.string() + "' > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  r = RunKoruIn(dir, runtime);
  EXPECT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_NE(r.output.find("_start"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "save"));
  fs::remove_all(dir);
  fs::remove_all(runtime);
  fs::remove_all(sources);
}

// A FIFO in place of the record is no record: the start ends at once, saying so,
// instead of waiting for a writer.
TEST(Program, AFifoAsTheConfigurationRecordEndsTheStart) {
  const fs::path dir = MakeTempDir("koru-fifo");
  const fs::path runtime = MakeTempDir("koru-fifo-run");
  ASSERT_EQ(::mkfifo((dir / "_CONFIG.KRU").c_str(), 0600), 0);
  const RunResult r = RunKoruIn(dir, runtime);
  EXPECT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << "124: still waiting when the time limit ran out";
  EXPECT_NE(r.output.find("_CONFIG.KRU"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "save"));
  fs::remove_all(dir);
  fs::remove_all(runtime);
}

// A second start of a running game is refused at once, before it writes
// anything: it says which lock file holds the game and what to do, and ends
// with status 1, so that a script that starts it sees the failure. An option
// that only prints answers beside the running game, without the lock.
TEST(Program, SecondInstanceEndsAtOnce) {
  const fs::path dir = MakeTempDir("koru-second");
  const fs::path runtime = MakeTempDir("koru-second-run");
  WriteEmptyRecord(dir);
  const koru::test::ScopedEnv lockFolder("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string lock = koru::platform::InstanceLockPath(LockNameIn(dir));
  ASSERT_TRUE(koru::platform::AcquireInstanceLock(LockNameIn(dir)));
  const RunResult second = RunKoruIn(dir, runtime);
  const RunResult help = RunKoruIn(dir, runtime, "--help");
  const RunResult unknown = RunKoruIn(dir, runtime, "--no-such-option");
  koru::platform::ReleaseInstanceLock();

  EXPECT_TRUE(WIFEXITED(second.status));
  EXPECT_EQ(WEXITSTATUS(second.status), 1) << "124: stopped by the time limit";
  EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find(lock), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("close"), std::string::npos) << second.output;

  EXPECT_TRUE(WIFEXITED(help.status));
  EXPECT_EQ(WEXITSTATUS(help.status), 0);
  EXPECT_EQ(help.output.find("already running"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("usage: koru"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("_CONFIG.KRU"), std::string::npos) << help.output;

  EXPECT_TRUE(WIFEXITED(unknown.status));
  EXPECT_EQ(WEXITSTATUS(unknown.status), 2);
  EXPECT_EQ(unknown.output.find("already running"), std::string::npos) << unknown.output;
  EXPECT_NE(unknown.output.find("--no-such-option"), std::string::npos) << unknown.output;

  // None of them started the game: nothing was written into its folder.
  EXPECT_FALSE(fs::exists(dir / "save"));
  fs::remove_all(dir);
  fs::remove_all(runtime);
}

// The lock belongs to one game, its data folder (the folder the program
// starts in, or the folder ハルシオン/ in it): another game starts beside a
// running one, and the same game is refused whichever way it is started.
TEST(Program, AnotherGameStartsBesideARunningOne) {
  const fs::path one = MakeTempDir("koru-one");
  const fs::path other = MakeTempDir("koru-other");
  const fs::path runtime = MakeTempDir("koru-beside-run");
  WriteEmptyRecord(one);
  WriteEmptyRecord(other / "ハルシオン");
  const koru::test::ScopedEnv lockFolder("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_NE(LockNameIn(one), LockNameIn(other));
  EXPECT_EQ(LockNameIn(other), LockNameIn(other / "ハルシオン"));

  ASSERT_TRUE(koru::platform::AcquireInstanceLock(LockNameIn(one)));
  const RunResult beside = RunKoruIn(other, runtime);
  koru::platform::ReleaseInstanceLock();
  // It started: it got as far as the missing script archive.
  EXPECT_EQ(beside.output.find("already running"), std::string::npos) << beside.output;
  EXPECT_NE(beside.output.find("kr_scr.kru"), std::string::npos) << beside.output;

  ASSERT_TRUE(koru::platform::AcquireInstanceLock(LockNameIn(other)));
  for (const fs::path& start : {other, other / "ハルシオン"}) {
    const RunResult again = RunKoruIn(start, runtime);
    EXPECT_NE(again.output.find("already running"), std::string::npos) << start << ": " << again.output;
  }
  koru::platform::ReleaseInstanceLock();
  fs::remove_all(one);
  fs::remove_all(other);
  fs::remove_all(runtime);
}

}  // namespace
