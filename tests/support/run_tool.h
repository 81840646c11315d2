// Runs one of the built commands with an argument vector (no shell) and answers its exit
// status, or -1 when it could not be run.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace koru::test {

// Starts the command; with output paths, its standard output and error go to
// those files. With `attributes`, as they say (a process group, signals'
// handling). Answers its process id, or 0.
inline pid_t SpawnTool(const std::string& tool, const std::vector<std::string>& args, const std::string& outPath,
                       const std::string& errPath, const posix_spawnattr_t* attributes = nullptr) {
  const std::string path = std::string(KORU_TOOLS_DIR) + "/" + tool;
  std::vector<std::string> storage;
  storage.push_back(path);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outPath.empty()) posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!errPath.empty()) posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : 0;
}

// With output paths, the command's standard output and error go to those files.
inline int RunToolWithOutput(const std::string& tool, const std::vector<std::string>& args, const std::string& outPath,
                             const std::string& errPath) {
  const pid_t pid = SpawnTool(tool, args, outPath, errPath);
  if (pid == 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline int RunTool(const std::string& tool, const std::vector<std::string>& args) {
  return RunToolWithOutput(tool, args, "", "");
}

// What a run printed: its status, standard output and standard error.
struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command with its output collected through two files in `scratch`.
inline ToolResult RunToolCollecting(const std::string& tool, const std::vector<std::string>& args,
                                    const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / "stdout.txt";
  const std::filesystem::path err = scratch / "stderr.txt";
  ToolResult r;
  r.status = RunToolWithOutput(tool, args, out.string(), err.string());
  for (auto [path, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
  }
  return r;
}

}  // namespace koru::test
