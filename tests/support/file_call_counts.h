// What an operation on the save folder did through the file calls: the calls
// on its own files counted apart from the writes that go on beside it (the
// global data that every save refreshes, the settings where the newest save is
// marked), so that another write cannot make up for a call it failed to make
// through the seam; and each kind it must make checked by its name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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

}  // namespace koru::test
