// The program's ends that come from outside: termination signals run the
// engine's own shutdown in either backend, and the single-instance lock takes
// only a regular file, whoever made it, and refuses a start only while another
// start holds it.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "platform/instance_lock.h"
#include "support/program_process.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::ScopedEnv;

fs::path MakeTempDir(const std::string& name) {
  const fs::path dir = test::ScratchFolder() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The sample game's data folder, started in a copy of it as the program,
// ended by `signal` once it runs. Answers the wait status.
int RunSampleUntilSignal(const fs::path& root, int signal, const std::vector<std::string>& extraEnv) {
  const fs::path data = root / "data";
  fs::copy(fs::path(KORU_BINARY_DIR) / "sample" / "data", data, fs::copy_options::recursive);
  fs::remove_all(data / "save");
  return test::RunProgramUntilSignal(root, data, signal, extraEnv);
}

// Each signal ends the loop; the shutdown then writes the global save data,
// which a killed process never did.
TEST(Termination, SignalsRunTheShutdownInBothBackends) {
  const struct {
    const char* backend;
    std::vector<std::string> env;
  } backends[] = {
      {"headless", {"KORU_BACKEND=headless"}},
      {"SDL", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
  };
  for (const auto& b : backends) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(testing::Message() << b.backend << " signal " << signal);
      const fs::path root = MakeTempDir("koru-signal");
      const int status = RunSampleUntilSignal(root, signal, b.env);
      EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
      const fs::path global = root / "data" / "save" / "save00.sav";
      ASSERT_TRUE(fs::exists(global)) << "the global data was not saved";
      EXPECT_EQ(fs::file_size(global), 78629u);
      fs::remove_all(root);
    }
  }
}

// A folder with only its record cannot start: the window says so and waits for
// a key. A termination signal ends that wait as the window's close does, and
// nothing was written into the folder.
TEST(Termination, ASignalEndsTheMissingFilesNotice) {
  const fs::path root = MakeTempDir("koru-notice");
  const fs::path data = root / "data";
  fs::create_directories(data);
  std::ofstream(data / "_CONFIG.KRU", std::ios::binary) << std::string(4096, '\0');
  const pid_t pid = test::SpawnProgram(root, data, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  ASSERT_NE(pid, 0);
  // The reason goes to standard error just before the notice waits.
  auto said = [&] {
    std::ifstream in(root / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("kr_scr.kru") != std::string::npos;
  };
  for (int i = 0; i < 600 && !said(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(said());
  std::this_thread::sleep_for(300ms);
  const int status = test::SignalAndWait(pid, SIGTERM);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"_CONFIG.KRU"});
  fs::remove_all(root);
}

// The lock of a game is the file in its save folder, whatever the start finds
// in its environment: no runtime, cache or home folder named, or a runtime
// folder that does not exist.
TEST(InstanceLock, EveryEnvironmentMeetsTheSameLock) {
  const fs::path data = MakeTempDir("koru-game");
  std::ofstream(data / "_CONFIG.KRU", std::ios::binary) << std::string(4096, '\0');
  fs::create_directories(data / "save");
  fs::current_path(data);
  const std::string lock = (fs::canonical(data) / "save" / "MNCG_RFLA.lock").string();
  const std::string missing = (test::ScratchFolder() / "no-such-folder").string();
  auto now = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const struct {
    const char* what;
    std::optional<std::string> runtime, cache, home;
  } environments[] = {
      {"the scratch folders", now("XDG_RUNTIME_DIR"), now("XDG_CACHE_HOME"), now("HOME")},
      {"none", std::nullopt, std::nullopt, std::nullopt},
      {"a missing runtime folder", missing, std::nullopt, std::nullopt},
  };
  auto value = [](const std::optional<std::string>& v) { return v ? v->c_str() : nullptr; };
  for (const auto& e : environments) {
    SCOPED_TRACE(e.what);
    ScopedEnv runtime("XDG_RUNTIME_DIR", value(e.runtime));
    ScopedEnv cache("XDG_CACHE_HOME", value(e.cache));
    ScopedEnv home("HOME", value(e.home));
    EXPECT_EQ(core::InstanceLockPath(), lock);
    ASSERT_TRUE(platform::AcquireInstanceLock(core::InstanceLockPath()));
    EXPECT_TRUE(fs::is_regular_file(lock));
    platform::ReleaseInstanceLock();
  }
  EXPECT_FALSE(fs::exists(missing));
}

// Something planted where the lock file goes is refused, with a line that
// says so, instead of silently standing in for the lock. A lock whose folder
// cannot be made (a game nobody can save in) guards nothing and refuses nothing.
TEST(InstanceLock, ALockFileThatIsNoRegularFileIsRefused) {
  const fs::path dir = MakeTempDir("koru-lock");
  const fs::path lock = dir / "PLANTED.lock";
  const struct {
    const char* what;
    void (*plant)(const fs::path& lock, const fs::path& dir);
  } cases[] = {
      {"a link", [](const fs::path& l, const fs::path& d) {
         std::ofstream(d / "target") << "";
         fs::create_symlink(d / "target", l);
       }},
      {"a FIFO", [](const fs::path& l, const fs::path&) { ::mkfifo(l.c_str(), 0600); }},
      {"a folder", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }},
  };
  for (const auto& c : cases) {
    c.plant(lock, dir);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::AcquireInstanceLock(lock.string())) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << c.what;
    fs::remove_all(lock);
    fs::remove_all(dir / "target");
  }
  ASSERT_TRUE(platform::AcquireInstanceLock(lock.string()));
  platform::ReleaseInstanceLock();

  EXPECT_TRUE(platform::AcquireInstanceLock((dir / "no-such-folder" / "X.lock").string()));
  platform::ReleaseInstanceLock();
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  fs::remove_all(dir);
}

// What a start of the game by the user `uid` (0: root, as the test runs) makes
// of the lock file `name` in `folder`, tried in a child process that enters the
// folder and then takes the user's identity, as that user's start would.
// A user other than root, with no account needed.
constexpr uid_t kOther = 4242;

struct LockStart {
  enum { kHolds = 0, kRefused = 1, kUnguarded = 2 } outcome;
  std::string said;  // on standard error
};
LockStart StartAs(uid_t uid, const fs::path& folder, const std::string& name) {
  int err[2];
  if (::pipe(err) != 0) return {LockStart::kRefused, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(err[0]);
    ::dup2(err[1], 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(9);
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(9);
    if (!platform::AcquireInstanceLock(name)) ::_exit(LockStart::kRefused);
    // Held: another open of the file cannot lock it beside this start.
    const int other = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::_exit(other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 ? LockStart::kHolds : LockStart::kUnguarded);
  }
  ::close(err[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 9;
  if (code > LockStart::kUnguarded) {
    return {LockStart::kRefused, "the child could not start: " + std::to_string(status)};
  }
  return {static_cast<decltype(LockStart::outcome)>(code), said};
}

// The lock file `lock` as a start of `uid`'s leaves it once it has ended.
void MadeBy(uid_t uid, const fs::path& lock) {
  ASSERT_EQ(StartAs(uid, lock.parent_path(), lock.filename()).outcome, LockStart::kHolds);
}

// A data folder shared by several users: whoever started the game first made
// the lock file, and every user's start takes that file as it is, refused only
// while another start holds it. A lock file another user made and this one
// cannot even read guards nothing, and the start says so.
TEST(InstanceLock, AnotherUsersLockFileIsTakenAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "taking another user's identity needs root";
  const fs::path shared = MakeTempDir("koru-shared");
  fs::permissions(shared, fs::perms::all);
  // The usual mask, put back however the test ends.
  struct Mask {
    mode_t old = ::umask(022);
    ~Mask() { ::umask(old); }
  } mask;
  const std::string name = "MNCG_RFLA.lock";
  const fs::path lock = shared / name;
  const struct {
    const char* what;
    void (*make)(const fs::path& lock);  // the lock file as the case finds it
    uid_t starter;
    bool heldByRoot;  // while the test itself holds it
    int outcome;
    const char* said;  // in what the start says, "" for nothing
  } cases[] = {
      {"root started the game first", [](const fs::path& l) { MadeBy(0, l); }, kOther, false, LockStart::kHolds, ""},
      {"root runs the game", [](const fs::path& l) { MadeBy(0, l); }, kOther, true, LockStart::kRefused,
       "already running"},
      {"another user started the game first", [](const fs::path& l) { MadeBy(kOther, l); }, 0, false,
       LockStart::kHolds, ""},
      {"another user's file this user cannot read",
       [](const fs::path& l) {
         std::ofstream(l) << "";
         ASSERT_EQ(::chown(l.c_str(), kOther + 1, kOther + 1), 0);
         ASSERT_EQ(::chmod(l.c_str(), 0600), 0);
       },
       kOther, false, LockStart::kUnguarded, "not kept out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(lock);
    ASSERT_NO_FATAL_FAILURE(c.make(lock));
    if (c.heldByRoot) {
      ASSERT_TRUE(platform::AcquireInstanceLock(lock.string()));
    }
    const LockStart start = StartAs(c.starter, shared, name);
    platform::ReleaseInstanceLock();
    EXPECT_EQ(start.outcome, c.outcome) << start.said;
    if (c.said[0] == '\0') {
      EXPECT_EQ(start.said, "");
    } else {
      EXPECT_NE(start.said.find(c.said), std::string::npos) << start.said;
    }
  }
  fs::remove_all(shared);
}

}  // namespace
}  // namespace koru
