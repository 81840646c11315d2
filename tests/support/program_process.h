// The built program run as a process of its own in a data folder, ended from
// outside by a signal once it runs.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace koru::test {

// Starts the program in `data` with an environment of its own below `root`,
// changed by `extraEnv` ("NAME=value" sets NAME, a bare "NAME" leaves it out),
// its output in root/out.txt. Answers its process id, or 0.
inline pid_t SpawnProgram(const std::filesystem::path& root, const std::filesystem::path& data,
                          const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + root.string(), "XDG_CONFIG_HOME=" + root.string(),
                                  "HOME=" + root.string(), "PATH=/usr/bin:/bin"};
  // A program of the sanitized build is checked as the test program is, with
  // its leak suppressions.
  for (const char* sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* options = std::getenv(sanitizer)) env.push_back(std::string(sanitizer) + "=" + options);
  }
  for (const std::string& change : extraEnv) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = std::string(KORU_TOOLS_DIR) + "/koru";
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, data.c_str());
  const std::string log = (root / "out.txt").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// Sends `signal` and answers the wait status once the program has ended; one
// still running 30 s later is killed and the test fails.
inline int SignalAndWait(pid_t pid, int signal) {
  using namespace std::chrono_literals;
  ::kill(pid, signal);
  int status = -1;
  for (int i = 0; i < 600; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(50ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ADD_FAILURE() << "still running 30 s after the signal";
  return status;
}

// The wait status once the program has ended by itself; one still running
// `seconds` later is killed, and the answer is -1.
inline int WaitForEnd(pid_t pid, int seconds) {
  using namespace std::chrono_literals;
  int status = -1;
  for (int i = 0; i < seconds * 20; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(50ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The program started as SpawnProgram does; once it runs (the start-up has
// made the save folder, after the signal handlers) it gets `signal`. Answers
// the wait status.
inline int RunProgramUntilSignal(const std::filesystem::path& root, const std::filesystem::path& data, int signal,
                                 const std::vector<std::string>& extraEnv) {
  using namespace std::chrono_literals;
  const pid_t pid = SpawnProgram(root, data, extraEnv);
  if (pid == 0) return -1;
  for (int i = 0; i < 600 && !std::filesystem::exists(data / "save"); ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(300ms);
  return SignalAndWait(pid, signal);
}

}  // namespace koru::test
