// kru-make never leaves its temporaries behind: not when a signal ends it
// mid-way, not when one of its workers is killed, and those of a run killed
// outright are removed by the next run, but never a file that is not one of
// them, nor one a run still going is writing.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "support/run_tool.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A kru-make run in a process group of its own (its workers join it), with the
// signals' default handling and its output in files, as a shell starts a job.
class MakeRun {
 public:
  MakeRun(const std::vector<std::string>& args, const fs::path& scratch) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_ = SpawnTool("kru-make", args, (scratch / "out.txt").string(), (scratch / "err.txt").string(), &attr);
    group_ = pid_;
    posix_spawnattr_destroy(&attr);
  }
  // A run the test did not see to its end is ended with all of its group.
  ~MakeRun() {
    if (pid_ > 0) {
      ::kill(-group_, SIGKILL);
      Wait();
    }
    GroupEnded(5s);
  }

  pid_t Pid() const { return pid_; }
  bool Running() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // Its wait status once it has ended; one still running 60 s on is killed (-1).
  int Wait() {
    int status = -1;
    for (auto until = std::chrono::steady_clock::now() + 60s; pid_ > 0;) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      }
      if (std::chrono::steady_clock::now() > until) {
        ::kill(-group_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status = -1;
      }
      std::this_thread::sleep_for(1ms);
    }
    return status;
  }
  // Whether no process of its group is left within `wait` (its workers
  // included); those still there then are killed.
  bool GroupEnded(std::chrono::milliseconds wait) {
    if (group_ <= 0) return true;
    for (auto until = std::chrono::steady_clock::now() + wait;;) {
      if (::kill(-group_, 0) != 0 && errno == ESRCH) return true;
      if (std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(1ms);
    }
    ::kill(-group_, SIGKILL);
    for (int i = 0; i < 5000 && !(::kill(-group_, 0) != 0 && errno == ESRCH); ++i) std::this_thread::sleep_for(1ms);
    return false;
  }
  // The live processes of its group, the command first.
  std::vector<pid_t> Processes() const {
    std::vector<pid_t> found;
    DIR* proc = group_ > 0 ? ::opendir("/proc") : nullptr;
    if (proc == nullptr) return found;
    while (const dirent* entry = ::readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      int group = 0;
      if (pid > 0 && State(pid, &group) != 'Z' && group == group_) found.push_back(pid);
    }
    ::closedir(proc);
    std::sort(found.begin(), found.end(), [this](pid_t a, pid_t b) { return (a == group_) > (b == group_); });
    return found;
  }
  // A process's state letter ('T' stopped, 'Z' ended), and its group; 'Z' when it is gone.
  static char State(pid_t pid, int* group = nullptr) {
    // Read by hand: the process may go while it is read.
    char text[512];
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t size = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0) ::close(fd);
    const std::string stat(text, size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::size_t close = stat.rfind(')');
    char state = 0;
    int parent = 0, g = 0;
    if (close == std::string::npos || std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &g) != 3) {
      return 'Z';
    }
    if (group) *group = g;
    return state;
  }
  // Stops `pid` (the whole group for -group) and waits until it has stopped.
  void Stop(pid_t pid) const {
    ::kill(pid, SIGSTOP);
    for (const pid_t p : pid < 0 ? Processes() : std::vector<pid_t>{pid}) {
      for (int i = 0; i < 100000 && State(p) != 'T' && State(p) != 'Z'; ++i) std::this_thread::yield();
    }
  }
  pid_t Group() const { return group_; }

 private:
  pid_t pid_ = 0;
  pid_t group_ = 0;
};

class MakeStepTemporaries : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchFolder("kru-make-temporaries");
    ASSERT_FALSE(root_.empty());
    src_ = root_ / "src";
    fs::create_directory(src_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Enough small scripts that a run is still compiling when its first
  // compiled file appears.
  void WriteScripts(int count) {
    std::string body;
    for (int line = 0; line < 40; ++line) body += "*BG HARBOUR,2\nline of text " + std::to_string(line) + "\n";
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "s%03d.S", i);
      WriteFile(src_ / name, body);
    }
  }
  // Everything but the sources, gone.
  void RemoveMade() {
    for (const auto& entry : fs::directory_iterator(src_)) {
      if (entry.path().extension() != ".S") fs::remove_all(entry.path());
    }
  }
  // Names in the folder of the temporaries' pattern, whatever they are.
  std::set<std::string> Temporaries() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(src_)) {
      const std::string name = entry.path().filename();
      if (platform::IsTemporaryName(name)) found.insert(name);
    }
    return found;
  }
  // Waits for `path` to appear while `run` goes on.
  static bool Appears(const fs::path& path, MakeRun& run) {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      if (::access(path.c_str(), F_OK) == 0) return true;
      if (!run.Running()) return false;
      std::this_thread::yield();
    }
    return false;
  }

  fs::path root_, src_;
};

// SIGINT, SIGTERM and SIGHUP, sent to the command alone or to its whole
// group as a terminal sends them, end the run mid-way: it ends by that
// signal (a shell reports 130, 143, 129), its workers are gone with it, and
// not one temporary is left, neither a compiled file's nor the archive's.
TEST_F(MakeStepTemporaries, ASignalEndsTheRunAndLeavesNoTemporary) {
  WriteScripts(300);
  struct Case {
    int signal;
    bool group;
    int shellStatus;
  };
  for (const Case& c : {Case{SIGINT, true, 130}, Case{SIGINT, false, 130}, Case{SIGTERM, false, 143},
                        Case{SIGTERM, true, 143}, Case{SIGHUP, false, 129}, Case{SIGHUP, true, 129}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.group ? " to the group" : " to the command"));
    RemoveMade();
    MakeRun run({"--all", src_}, root_);
    ASSERT_GT(run.Pid(), 0);
    ASSERT_TRUE(Appears(src_ / "s000.CMP", run));
    ::kill(c.group ? -run.Pid() : run.Pid(), c.signal);
    const int status = run.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
    EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1, c.shellStatus);
    EXPECT_TRUE(run.GroupEnded(0ms)) << "a worker outlived the command";
    EXPECT_EQ(Temporaries(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(src_ / "kr_scr.kru")) << "the signal came after the end";
    EXPECT_EQ(ReadFile(root_ / "err.txt"), "");
  }
}

// A worker killed while it writes a compiled file: the command removes that
// temporary, compiles the worker's scripts itself, and makes what a run
// nothing happened to makes.
TEST_F(MakeStepTemporaries, AWorkerKilledMidWayLeavesNothing) {
  WriteScripts(300);
  {
    MakeRun whole({"--all", src_}, root_);
    const int status = whole.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string archive = ReadFile(src_ / "kr_scr.kru");
  const std::string last = ReadFile(src_ / "s299.CMP");
  bool caught = false;
  // Each try stops a worker and looks at the files it holds open, until one
  // is caught with a temporary open; then it is killed there.
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    RemoveMade();
    MakeRun run({"--all", src_}, root_);
    ASSERT_GT(run.Pid(), 0);
    ASSERT_TRUE(Appears(src_ / "s000.CMP", run));
    std::vector<pid_t> workers = run.Processes();
    if (!workers.empty()) workers.erase(workers.begin());
    while (run.Running() && !caught) {
      for (const pid_t worker : workers) {
        run.Stop(worker);
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(worker) / "fd", ec)) {
          const fs::path open = fs::read_symlink(fd.path(), ec);
          caught = caught || (!ec && platform::IsTemporaryName(open.filename().string()));
        }
        ::kill(worker, caught ? SIGKILL : SIGCONT);
        if (caught) break;
      }
    }
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(Temporaries(), std::set<std::string>{});
    EXPECT_EQ(ReadFile(src_ / "kr_scr.kru"), archive);
    EXPECT_EQ(ReadFile(src_ / "s299.CMP"), last);
  }
  EXPECT_TRUE(caught) << "no worker was caught writing";
}

// A run removes the temporaries of its own naming that an earlier run left,
// beside the sources it compiles and beside the archive it writes, and
// nothing else: not a link, a folder or a FIFO of that naming, not one of a
// file it does not make, not a name of another pattern.
TEST_F(MakeStepTemporaries, ARunRemovesExactlyTheLeftoversOfItsOwnNaming) {
  WriteFile(src_ / "a.S", "one\n");
  WriteFile(src_ / "b.s", "two\n");
  const fs::path out = root_ / "out";
  fs::create_directory(out);
  WriteFile(root_ / "elsewhere", "keep me");
  const std::string hex = "0123456789abcdef";
  for (const bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "archive in its own folder" : "archive beside the sources");
    const fs::path archiveFolder = apart ? out : src_;
    const std::vector<fs::path> leftovers = {src_ / ("a.CMP." + hex + ".tmp"), src_ / "b.CMP.fedcba9876543210.tmp",
                                             archiveFolder / ("kr_scr.kru." + hex + ".tmp")};
    const std::vector<fs::path> others = {
        src_ / ("c.CMP." + hex + ".tmp"),               // no source c
        src_ / "a.CMP.0123456789ABCDEF.tmp",            // not lower-case digits
        src_ / "a.CMP.0123456789abcde.tmp",             // fifteen digits
        src_ / ("a.CMP." + hex + ".tmp.old"),           // another ending
        src_ / ("a.S." + hex + ".tmp"),                 // the source's, not the compiled file's
        archiveFolder / ("kr_scr2.kru." + hex + ".tmp"),  // another archive's
        (apart ? src_ : out) / ("kr_scr.kru." + hex + ".tmp"),  // not where the archive goes
        (apart ? out : root_) / ("a.CMP." + hex + ".tmp"),      // not beside the source
    };
    for (const fs::path& p : leftovers) WriteFile(p, "left");
    for (const fs::path& p : others) WriteFile(p, "other");
    const fs::path link = src_ / "a.CMP.1111111111111111.tmp";
    const fs::path folder = src_ / "a.CMP.2222222222222222.tmp";
    const fs::path fifo = src_ / "b.CMP.3333333333333333.tmp";
    fs::create_symlink(root_ / "elsewhere", link);
    fs::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    std::vector<std::string> args = {src_};
    if (apart) args = {"-o", out, src_};
    MakeRun run(args, root_);
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root_ / "err.txt");
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : others) EXPECT_EQ(ReadFile(p), "other") << p;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(ReadFile(root_ / "elsewhere"), "keep me");
    EXPECT_TRUE(fs::exists(archiveFolder / "kr_scr.kru"));
    for (const fs::path& p : others) fs::remove(p);
    for (const fs::path& p : {link, folder, fifo}) fs::remove(p);
  }
}

// Two runs in one folder at once: the second removes nothing of the first,
// still going, and the first then ends with nothing left.
TEST_F(MakeStepTemporaries, ARunLeavesTheTemporariesOfARunStillGoing) {
  WriteScripts(300);
  fs::create_directory(root_ / "first");
  MakeRun first({"--all", src_}, root_ / "first");
  ASSERT_GT(first.Pid(), 0);
  std::set<std::string> held;
  while (held.empty() && first.Running()) {
    if (!Temporaries().empty()) {
      first.Stop(-first.Group());
      held = Temporaries();
      if (held.empty()) ::kill(-first.Group(), SIGCONT);
    }
  }
  ASSERT_FALSE(held.empty());
  {
    MakeRun second({src_}, root_);
    const int status = second.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root_ / "err.txt");
  }
  std::set<std::string> kept;
  for (const std::string& name : held) {
    if (fs::exists(src_ / name)) kept.insert(name);
  }
  EXPECT_EQ(kept, held);
  ::kill(-first.Group(), SIGCONT);
  const int status = first.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Temporaries(), std::set<std::string>{});
}

}  // namespace
}  // namespace koru::test
