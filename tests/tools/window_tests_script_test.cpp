// scripts/window-tests.sh, which ./test.sh runs for the tests that need a real
// window: where they cannot run it says why, and passes on a developer's
// machine but fails under CI (CI set), so that CI never passes with none of
// them run; a test program whose tests all skip fails there too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::string out, err;
};

class WindowTestsScript : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchFolder("window-tests-script");
    ASSERT_FALSE(root_.empty());
    // The commands the script uses, and no X server or window manager.
    fs::create_directory(root_ / "tools");
    for (const char* tool : {"dirname", "mktemp", "rm", "seq", "sleep", "tail", "tr", "head", "touch", "sh"}) {
      for (const char* folder : {"/usr/bin/", "/bin/"}) {
        const fs::path found = std::string(folder) + tool;
        if (::access(found.c_str(), X_OK) == 0) {
          fs::create_symlink(found, root_ / "tools" / tool);
          break;
        }
      }
    }
    fs::create_directory(root_ / "fakes");
    fs::create_directory(root_ / "tmp");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void Fake(const char* name, const std::string& body) {
    WriteFile(root_ / "fakes" / name, "#!/bin/sh\n" + body);
    fs::permissions(root_ / "fakes" / name, fs::perms::owner_all);
  }

  // The script as test.sh runs it, with only the given fakes on its PATH.
  ScriptRun Run(bool ci, const std::vector<std::string>& programArgs) {
    std::vector<std::string> args = {"/bin/bash", std::string(KORU_SOURCE_DIR) + "/scripts/window-tests.sh",
                                     std::string(KORU_BINARY_DIR) + "/tests/koru_window_tests"};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    std::vector<std::string> env = {"PATH=" + (root_ / "fakes").string() + ":" + (root_ / "tools").string(),
                                    "TMPDIR=" + (root_ / "tmp").string(), "HOME=" + root_.string()};
    if (ci) env.push_back("CI=true");
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (root_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (root_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ScriptRun r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadFile(root_ / "out.txt");
    r.err = ReadFile(root_ / "err.txt");
    return r;
  }

  fs::path root_;
};

// Each way the tests cannot run: told, and a pass only outside CI. The last
// is an X server and a window manager that come up on a display where no
// server answers, so that the program's every test skips.
TEST_F(WindowTestsScript, TestsThatCannotRunFailOnlyUnderCi) {
  struct Case {
    const char* what;
    const char* xvfb;     // the fake X server's script, or none
    const char* openbox;  // the fake window manager's script, or none
    const char* told;
  };
  const Case cases[] = {
      {"no X server installed", nullptr, nullptr, "Xvfb is not installed"},
      {"no window manager installed", "exit 1\n", nullptr, "openbox is not installed"},
      {"an X server that fails", "echo 'no screens found' >&2\nexit 1\n", "exit 1\n", "no X server could start"},
      {"a window manager that fails", "echo 65000 >&3\nexec sleep 60\n", "echo 'no display' >&2\nexit 1\n",
       "the window manager did not start"},
      {"every test skipped", "echo 65000 >&3\nexec sleep 60\n", "sh -c \"$2\"\nexec sleep 60\n",
       "tests skipped, and KORU_NO_SKIPS asks that every test run"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_ / "fakes");
    fs::create_directory(root_ / "fakes");
    if (c.xvfb) Fake("Xvfb", c.xvfb);
    if (c.openbox) Fake("openbox", c.openbox);
    for (const bool ci : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ci ? " under CI" : ""));
      const ScriptRun r = Run(ci, {"--gtest_filter=WindowPlace.*", "--gtest_brief=1"});
      if (ci) {
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err.find("KORU_NO_SKIPS"), std::string::npos) << r.err;
      }
      if (!ci && std::string(c.what) != "every test skipped") {
        EXPECT_NE(r.out.find(std::string("window tests skipped: ") + c.told), std::string::npos) << r.out;
      }
    }
  }
}

}  // namespace
}  // namespace koru::test
