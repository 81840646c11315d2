// Test set-up for the configuration record: a scratch data folder as the
// working folder, the settings store in a scratch folder, and records made from
// text descriptions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "state/config_description.h"
#include "state/config_record.h"
#include "support/scratch_folder.h"

namespace koru::test {

// The record a description builds; the test fails on a description error.
inline std::vector<uint8_t> RecordFrom(const std::string& description) {
  std::vector<uint8_t> record;
  state::DescriptionError error;
  EXPECT_TRUE(state::BuildConfigRecord(description, &record, &error)) << "line " << error.line << ": " << error.message;
  return record;
}

class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    root_ = ScratchFolder() / "config";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data");
    platform::SetSettingsFolderForTests((root_ / "settings").string());
    ASSERT_EQ(::chdir((root_ / "data").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(savedCwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }
  // Writes bytes as "_CONFIG.KRU" in the data folder.
  void WriteRecord(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / "data" / "_CONFIG.KRU", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Builds the record from a description and loads the settings from it.
  void Load(const std::string& description) {
    WriteRecord(RecordFrom(description));
    ASSERT_FALSE(state::LoadSettings());
  }

  std::string savedCwd_;
  std::filesystem::path root_;
};

}  // namespace koru::test
