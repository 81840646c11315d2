// Whole processes timed and weighed by the benchmarks: a program started with
// an argument vector (no shell) in a folder of its own, with the settings, the
// lock and the caches of a scratch home, and waited for.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace koru::bench {

struct ChildRun {
  int status = -1;         // exit status, -1 when it did not run or end normally
  double seconds = 0;      // from the start to the end, as the user waits for it
  double cpuSeconds = 0;   // user and system time it used
  std::string output;      // what it printed
};

// Runs `program args...` in `folder` with HOME and the XDG folders in `home`.
// (Its peak memory must come from the program itself: the kernel's figure for a
// child counts what the parent held when the child was made.)
inline ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const std::filesystem::path& home) {
  std::vector<std::string> argStorage = {program};
  argStorage.insert(argStorage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStorage) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStorage;
  const char* keep[] = {"PATH=", "LANG=", "LC_ALL=", "TZ="};
  for (char** e = environ; *e; ++e) {
    for (const char* k : keep) {
      if (std::string_view(*e).starts_with(k)) envStorage.emplace_back(*e);
    }
  }
  for (const char* k : {"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR="}) {
    envStorage.push_back(k + home.string());
  }
  std::vector<char*> envp;
  for (std::string& e : envStorage) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::filesystem::path out = home / "output.txt";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::ifstream printed(out);
  run.output.assign(std::istreambuf_iterator<char>(printed), {});
  return run;
}

// The number printed after `key` and a space, or 0.
inline double PrintedNumber(const std::string& output, const std::string& key) {
  const std::size_t at = output.find(key + " ");
  return at == std::string::npos ? 0 : std::strtod(output.c_str() + at + key.size() + 1, nullptr);
}

// The middle value (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A scratch folder for one benchmark, removed with it.
struct ScratchFolder {
  std::filesystem::path path;
  explicit ScratchFolder(const std::string& tag)
      : path(std::filesystem::temp_directory_path() / ("koru-bench-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace koru::bench
