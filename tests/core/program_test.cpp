#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "platform/instance_lock.h"
#include "support/program_process.h"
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

fs::path MakeTempDir(const std::string& name) {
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

// The lock file the program takes when it starts in `dir`.
std::string LockPathIn(const fs::path& dir) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::string path = koru::core::InstanceLockPath();
  fs::current_path(here);
  return path;
}

// A copy of the built sample game's data folder at `data`, never played.
void CopySample(const fs::path& data) {
  fs::create_directories(data.parent_path());
  fs::copy(fs::path(KORU_BINARY_DIR) / "sample" / "data", data, fs::copy_options::recursive);
  fs::remove_all(data / "save");
}

// What a program started with koru::test::SpawnProgram below `root` printed.
std::string OutputBelow(const fs::path& root) {
  std::ifstream in(root / "out.txt");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The developer switch that makes every start write its start-up log, in the
// settings below `configHome`.
void SwitchOnStartupLogs(const fs::path& configHome) {
  fs::create_directories(configHome / "koru");
  std::ofstream(configHome / "koru" / "fernwright.ini") << "[KORU]\nKR_LOG_INIT=1\n";
}

// Waits until the program started in `data` (with its start-up log on, and
// none left from an earlier start) has come through its start-up, its lock
// taken and the folders tidied; false when it ended first.
bool StartedUp(pid_t pid, const fs::path& data) {
  using namespace std::chrono_literals;
  const fs::path log = data / "起動ログ.txt";
  auto done = [&] {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("\x8f\x89\x8a\xfa\x89\xbb\x8a\xae\x97\xb9") != std::string::npos;  // "初期化完了"
  };
  int status = 0;
  for (int i = 0; i < 600 && !done(); ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(50ms);
  }
  return done() && ::waitpid(pid, &status, WNOHANG) == 0;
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
  fs::create_directories(dir / "save");  // a game played before
  const std::string lock = LockPathIn(dir);
  EXPECT_EQ(lock, (fs::canonical(dir) / "save" / "MNCG_RFLA.lock").string());
  ASSERT_TRUE(koru::platform::AcquireInstanceLock(lock));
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

  // None of them started the game: nothing was written into its folder but
  // the lock file.
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(dir / "save")) saved.push_back(entry.path().filename().string());
  EXPECT_EQ(saved, std::vector<std::string>{"MNCG_RFLA.lock"});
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
  fs::create_directories(one / "save");
  fs::create_directories(other / "ハルシオン" / "save");
  EXPECT_NE(LockPathIn(one), LockPathIn(other));
  EXPECT_EQ(LockPathIn(other), LockPathIn(other / "ハルシオン"));

  ASSERT_TRUE(koru::platform::AcquireInstanceLock(LockPathIn(one)));
  const RunResult beside = RunKoruIn(other, runtime);
  koru::platform::ReleaseInstanceLock();
  // It started: it got as far as the missing script archive.
  EXPECT_EQ(beside.output.find("already running"), std::string::npos) << beside.output;
  EXPECT_NE(beside.output.find("kr_scr.kru"), std::string::npos) << beside.output;

  ASSERT_TRUE(koru::platform::AcquireInstanceLock(LockPathIn(other)));
  for (const fs::path& start : {other, other / "ハルシオン"}) {
    const RunResult again = RunKoruIn(start, runtime);
    EXPECT_NE(again.output.find("already running"), std::string::npos) << start << ": " << again.output;
  }
  koru::platform::ReleaseInstanceLock();
  fs::remove_all(one);
  fs::remove_all(other);
  fs::remove_all(runtime);
}

// One data folder plays one game at a time whatever each start finds in
// XDG_RUNTIME_DIR: set, unset (another login, su, cron) or naming a folder
// that does not exist (su, a container). The same user starts the sample
// under each and, while it runs, starts it again under each: every second
// start ends at once with status 1, saying the game runs, and no start is
// refused because of the runtime folder. The first start finds no save
// folder yet, the later ones find it.
TEST(Program, OneDataFolderRunsOnceWhateverTheRuntimeFolder) {
  const fs::path root = MakeTempDir("koru-once");
  const fs::path data = root / "data";
  CopySample(data);
  const fs::path runtime = root / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const struct {
    const char* what;
    std::string runtime;
  } starts[] = {
      {"set", "XDG_RUNTIME_DIR=" + runtime.string()},
      {"unset", "XDG_RUNTIME_DIR"},
      {"missing", "XDG_RUNTIME_DIR=" + (root / "no-such-folder").string()},
  };
  // The same user every time: one home, no cache folder named.
  SwitchOnStartupLogs(root / "home" / "config");
  auto environment = [&](const std::string& runtimeSetting) {
    return std::vector<std::string>{"HOME=" + (root / "home").string(),
                                    "XDG_CONFIG_HOME=" + (root / "home" / "config").string(), "XDG_CACHE_HOME",
                                    "KORU_BACKEND=headless", runtimeSetting};
  };
  for (const auto& first : starts) {
    SCOPED_TRACE(std::string("running under ") + first.what);
    const fs::path firstRoot = MakeTempDir(std::string("koru-once-") + first.what);
    fs::remove(data / "起動ログ.txt");
    const pid_t running = koru::test::SpawnProgram(firstRoot, data, environment(first.runtime));
    ASSERT_NE(running, 0);
    if (!StartedUp(running, data)) {
      ADD_FAILURE() << "the first start did not run: " << OutputBelow(firstRoot);
      continue;
    }
    for (const auto& second : starts) {
      SCOPED_TRACE(std::string("started again under ") + second.what);
      const fs::path secondRoot = MakeTempDir(std::string("koru-again-") + second.what);
      const pid_t again = koru::test::SpawnProgram(secondRoot, data, environment(second.runtime));
      ASSERT_NE(again, 0);
      // A refused start ends at once; one that runs beside the first never
      // ends by itself, so a long wait costs nothing on a busy machine.
      const int end = koru::test::WaitForEnd(again, 20);
      EXPECT_TRUE(end != -1 && WIFEXITED(end)) << "it ran beside the first: " << OutputBelow(secondRoot);
      EXPECT_EQ(end != -1 && WIFEXITED(end) ? WEXITSTATUS(end) : -1, 1);
      EXPECT_NE(OutputBelow(secondRoot).find("already running"), std::string::npos) << OutputBelow(secondRoot);
    }
    const int stopped = koru::test::SignalAndWait(running, SIGTERM);
    EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << OutputBelow(firstRoot);
  }
  fs::remove_all(root);
}

// The program started in `dir` by the user `uid` on the headless backend, with
// the settings, caches and runtime folder of `home`: the child enters the
// folder and then takes the user's identity, as that user's start would.
RunResult RunKoruAs(uid_t uid, const fs::path& dir, const fs::path& home) {
  const std::string out = (home / ("out-" + std::to_string(uid) + ".txt")).string();
  const std::string program = std::string(KORU_TOOLS_DIR) + "/koru";
  std::vector<std::string> env = {"KORU_BACKEND=headless", "PATH=/usr/bin:/bin", "HOME=" + home.string(),
                                  "XDG_CONFIG_HOME=" + home.string(), "XDG_CACHE_HOME=" + home.string(),
                                  "XDG_RUNTIME_DIR=" + home.string()};
  for (const char* sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* options = std::getenv(sanitizer)) env.push_back(std::string(sanitizer) + "=" + options);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(121);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(122);
  }
  const int status = child > 0 ? koru::test::WaitForEnd(child, 20) : -1;
  std::ifstream in(out);
  return {status, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// A data folder shared by several users, its save folder writable by all: a
// start by root leaves its lock file there, which another user's start takes
// as it is, and the reverse; each start is refused only while another runs.
// (The data folder is a game without scripts: each start that is let in goes
// as far as saying that kr_scr.kru is missing.)
TEST(Program, UsersOfASharedDataFolderTakeOneAnothersLockFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting the program as another user needs root";
  constexpr uid_t kOther = 4242;
  // Another user reaches the test's folders for as long as the test runs.
  const fs::path scratch = koru::test::ScratchFolder();
  struct Reachable {
    fs::path folder;
    fs::perms old = fs::status(folder).permissions();
    explicit Reachable(fs::path f) : folder(std::move(f)) {
      fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    }
    ~Reachable() { fs::permissions(folder, old); }
  } runRoot(scratch.parent_path()), own(scratch);
  const fs::path dir = MakeTempDir("koru-shared");
  const fs::path home = MakeTempDir("koru-shared-home");
  WriteEmptyRecord(dir);
  fs::create_directories(dir / "save");
  fs::permissions(dir / "save", fs::perms::all);
  fs::permissions(dir, fs::perms::all);
  const pid_t probe = ::fork();
  if (probe == 0) {
    const bool in = ::setgroups(0, nullptr) == 0 && ::setgid(kOther) == 0 && ::setuid(kOther) == 0 &&
                    ::access((dir / "save").c_str(), W_OK | X_OK) == 0;
    ::_exit(in ? 0 : 1);
  }
  int reached = -1;
  ::waitpid(probe, &reached, 0);
  if (reached != 0) GTEST_SKIP() << "another user cannot reach the test's folders below " << scratch.parent_path();
  const std::string lock = LockPathIn(dir);
  const struct {
    const char* what;
    uid_t first, then;
  } pairs[] = {{"root, then another user", 0, kOther}, {"another user, then root", kOther, 0}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.what);
    fs::remove(lock);
    const RunResult first = RunKoruAs(p.first, dir, home);
    ASSERT_TRUE(fs::exists(lock)) << first.output;
    EXPECT_EQ(fs::status(lock).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "another user could not open it";
    for (const RunResult& r : {first, RunKoruAs(p.then, dir, home)}) {
      EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
      EXPECT_NE(r.output.find("kr_scr.kru"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("lock file"), std::string::npos) << r.output;
    }
    // While one runs, the other's start is refused.
    if (p.first == 0) {
      ASSERT_TRUE(koru::platform::AcquireInstanceLock(lock));
      const RunResult refused = RunKoruAs(p.then, dir, home);
      koru::platform::ReleaseInstanceLock();
      EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == 1) << refused.status;
      EXPECT_NE(refused.output.find("already running"), std::string::npos) << refused.output;
    }
  }
  fs::remove_all(dir);
  fs::remove_all(home);
}

// Copies of one game in two data folders share its settings file (one key).
// Each runs, and neither start removes the temporary of a settings write the
// other has under way; a start with no other copy running removes it, as
// what a crash left.
TEST(Program, CopiesOfOneGameKeepEachOthersSettingsWrites) {
  const fs::path root = MakeTempDir("koru-copies");
  const fs::path one = root / "one" / "data";
  const fs::path other = root / "other" / "data";
  CopySample(one);
  CopySample(other);
  const fs::path settings = root / "home" / "config" / "koru";
  const std::vector<std::string> user = {"HOME=" + (root / "home").string(),
                                         "XDG_CONFIG_HOME=" + (root / "home" / "config").string(),
                                         "KORU_BACKEND=headless"};
  SwitchOnStartupLogs(root / "home" / "config");
  const pid_t first = koru::test::SpawnProgram(root / "one", one, user);
  ASSERT_NE(first, 0);
  ASSERT_TRUE(StartedUp(first, one)) << OutputBelow(root / "one");
  // The first copy's write of the settings file, under way: the sample's key.
  const fs::path underWay = settings / "灯台の手紙.ini.0123456789abcdef.tmp";
  fs::create_directories(settings);
  std::ofstream(underWay) << "[Settings]\n";
  const pid_t second = koru::test::SpawnProgram(root / "other", other, user);
  ASSERT_NE(second, 0);
  EXPECT_TRUE(StartedUp(second, other)) << OutputBelow(root / "other");
  EXPECT_TRUE(fs::exists(underWay)) << "the second copy's start removed the first one's write";
  EXPECT_EQ(koru::test::SignalAndWait(second, SIGTERM), 0);
  EXPECT_EQ(koru::test::SignalAndWait(first, SIGTERM), 0);

  // Alone, a copy takes it for what a crash left.
  fs::remove(other / "起動ログ.txt");
  const pid_t alone = koru::test::SpawnProgram(root / "other", other, user);
  ASSERT_NE(alone, 0);
  EXPECT_TRUE(StartedUp(alone, other)) << OutputBelow(root / "other");
  EXPECT_FALSE(fs::exists(underWay));
  EXPECT_EQ(koru::test::SignalAndWait(alone, SIGTERM), 0);
  fs::remove_all(root);
}

}  // namespace
