// What an operation on the save folder did through the file calls: the calls
// on its own files counted apart from the writes that go on beside it (the
// global data that every save refreshes, the settings where the newest save is
// marked), so that another write cannot make up for a call it failed to make
// through the seam; and each kind it must make checked by its name, or each
// call by its role: its kind, the file it is made on and its place among the
// others (the save's write, the journal's, each sync), so that no call of
// another role can stand in for it.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "screens/save_files.h"

namespace koru::test {

// The save folder's files other than the global data (slot files, their
// temporaries, the rotation's journal, a move's swap file).
inline std::function<bool(platform::FileCall, std::string_view)> SaveFolderOwnFiles() {
  const std::filesystem::path folder = screens::SaveFolderPath();
  const std::string global = screens::SaveFileName(0);
  return [folder, global](platform::FileCall, std::string_view path) {
    const std::filesystem::path p(path);
    return p.parent_path() == folder && !p.filename().string().starts_with(global);
  };
}

// Each kind of call made at least as often as `needs` says.
inline void ExpectCallsMade(const platform::FileCallSeam& made, const std::map<platform::FileCall, int>& needs) {
  for (const auto& [kind, least] : needs) {
    EXPECT_GE(made.Made(kind), least) << platform::FileCallName(kind) << " calls on the operation's own files";
  }
}

// Whether `name` is a temporary made beside `path` for it.
inline bool IsTemporaryOf(std::string_view name, const std::string& path) {
  const std::filesystem::path made(name);
  const std::filesystem::path target(path);
  const std::string file = made.filename().string();
  std::string_view of;
  return made.parent_path() == target.parent_path() && platform::IsTemporaryName(file, &of) &&
         of == target.filename().string();
}

// A call an operation must make: its kind and, when `on` is set, the call it
// must be (asked with the names the call was given). Told by `name` when missing.
struct CallRole {
  std::string name;
  platform::FileCall kind;
  std::function<bool(const platform::MadeCall&)> on{};
};

// The calls of `path` replaced whole (WriteFileAtomically): its temporary made,
// written, synced and closed, put in its place, and the folder synced.
inline std::vector<CallRole> ReplacementRoles(const std::string& path, const std::string& what) {
  using platform::FileCall;
  const auto temporary = [path](const platform::MadeCall& c) { return IsTemporaryOf(c.path, path); };
  return {{what + ": its temporary made", FileCall::Create, temporary},
          {what + ": written", FileCall::Write, temporary},
          {what + ": synced", FileCall::Sync, temporary},
          {what + ": closed", FileCall::Close, temporary},
          {what + ": put in its place", FileCall::Rename,
           [path](const platform::MadeCall& c) { return IsTemporaryOf(c.path, path) && c.other == path; }},
          {what + ": its folder synced", FileCall::SyncFolder}};
}

// The first of `roles` that `made` (a seam's record) lacks, each looked for
// after the one before it; "" when each was made in that order.
inline std::string RoleMissing(const std::vector<platform::MadeCall>& made, const std::vector<CallRole>& roles) {
  std::size_t at = 0;
  for (std::size_t r = 0; r < roles.size(); ++r) {
    const CallRole& role = roles[r];
    while (at < made.size() && !(made[at].kind == role.kind && (!role.on || role.on(made[at])))) ++at;
    if (at == made.size()) return role.name + (r == 0 ? std::string() : " (after " + roles[r - 1].name + ")");
    ++at;
  }
  return {};
}

inline void ExpectRolesMade(const std::vector<platform::MadeCall>& made, const std::vector<CallRole>& roles) {
  const std::string missing = RoleMissing(made, roles);
  EXPECT_TRUE(missing.empty()) << "not made through the file calls: " << missing;
}

// Runs `operation` in a child process under `seam` (a kill at its call
// n), as a player's kill or a crash stops the game: true when the kill came.
// A child that runs to the end tells in `missing` which of `roles` it did not
// make ("" when it made each).
inline bool KilledInAChild(const platform::FileCallSeam& seam, const std::function<void()>& operation,
                           const std::vector<CallRole>& roles, std::string& missing) {
  int pipe[2];
  if (::pipe(pipe) != 0) {
    ADD_FAILURE() << "no pipe for the child";
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    platform::gFileCalls = seam;
    operation();
    const std::string lacks = RoleMissing(platform::gFileCalls.record, roles);
    const bool told = ::write(pipe[1], lacks.data(), lacks.size()) == static_cast<ssize_t>(lacks.size());
    ::_exit(platform::gFileCalls.calls >= seam.faultAt ? 3 : told ? 0 : 5);
  }
  ::close(pipe[1]);
  int status = 0;
  const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
  const bool killed = waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(killed || (waited && WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "the child ended " << status;
  if (waited && !killed) {
    char told[4096];
    const ssize_t got = ::read(pipe[0], told, sizeof told);
    missing = got >= 0 ? std::string(told, static_cast<std::size_t>(got)) : "<not told>";
  }
  ::close(pipe[0]);
  return killed;
}

}  // namespace koru::test
