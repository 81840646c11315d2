// Tests on the sample game as the build made it: its data folder is the working
// folder, its configuration record and default names are in effect, its archive
// indexes are read; saves and settings go to the test's scratch folder. The
// tests are skipped when the sample game is not built.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/startup.h"
#include "platform/settings_store.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "resources/engine_archive.h"
#include "screens/save_files.h"
#include "state/config_record.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {

class SampleGameTest : public InterpreterTest {
 protected:
  static std::filesystem::path SampleData() { return std::filesystem::path(KORU_BINARY_DIR) / "sample" / "data"; }

  void SetUp() override {
    InterpreterTest::SetUp();
    const std::filesystem::path data = SampleData();
    if (!std::filesystem::exists(data / "kr_scr.kru")) GTEST_SKIP() << "the sample game is not built";
    opened_ = true;
    std::ifstream in(data / "_CONFIG.KRU", std::ios::binary);
    const std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    state::ApplyConfigRecord(record.data(), record.size());
    for (int i = 0; i < 4; ++i) state::gNameSlots[i] = state::gConfig.defaultNames[i];
    std::filesystem::create_directories(folder_ / "save");
    screens::gSaveFolder = (folder_ / "save").string();
    platform::SetSettingsFolderForTests((folder_ / "settings").string());
    std::filesystem::current_path(data);
    ASSERT_FALSE(resources::LoadArchiveIndexes());
    presentation::gPageLines.Clear();
    for (platform::StringList& list : presentation::gBacklogLists) list.Clear();
  }
  bool opened_ = false;
};

}  // namespace koru::test
