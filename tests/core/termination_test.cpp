// The program's ends that come from outside: termination signals run the
// engine's own shutdown in either backend, and the single-instance lock takes
// only a regular file of the user's own.
#include <gtest/gtest.h>

#include <signal.h>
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
TEST(InstanceLock, ALockFileThatIsNotTheUsersRegularFileIsRefused) {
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
  std::ofstream(lock) << "";
  if (::geteuid() == 0 && ::chown(lock.c_str(), 4242, 4242) == 0) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::AcquireInstanceLock(lock.string())) << "another user's file";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file of this user"), std::string::npos);
    fs::remove(lock);
  }
  ASSERT_TRUE(platform::AcquireInstanceLock(lock.string()));
  platform::ReleaseInstanceLock();

  EXPECT_TRUE(platform::AcquireInstanceLock((dir / "no-such-folder" / "X.lock").string()));
  platform::ReleaseInstanceLock();
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace koru
