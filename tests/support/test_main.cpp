// The test program's entry. Every test starts from the engine a fresh process
// has, in a scratch folder of its own, and sees only the fonts, locale and
// folders that the build gives it, whatever this machine has installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine_reset.h"
#include "platform/backend.h"
#include "platform/settings_store.h"
#include "platform/termination.h"
#include "support/scratch_folder.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

fs::path gRunRoot;
fs::path gScratch;
fs::path gHome;

// The faces the build installs, found through the system's own matching rules,
// but not the faces of other packages or of the user.
void UseOnlyTheBuildsFonts(const fs::path& root) {
  static const char* const kRules[] = {
      "10-hinting-slight.conf", "10-scale-bitmap-fonts.conf", "10-yes-antialias.conf",
      "11-lcdfilter-default.conf", "30-metric-aliases.conf", "40-nonlatin.conf",
      "45-generic.conf", "45-latin.conf", "48-spacing.conf", "49-sansserif.conf",
      "60-generic.conf", "60-latin.conf", "65-nonlatin.conf", "69-unifont.conf",
      "70-no-bitmaps.conf", "80-delicious.conf", "90-synthetic.conf"};
  const fs::path file = root / "fonts.conf";
  std::ofstream out(file);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
      << "  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>\n"
      << "  <dir>/usr/share/fonts/opentype/ipafont-mincho</dir>\n"
      << "  <cachedir>" << (root / "fontconfig").string() << "</cachedir>\n";
  for (const char* rule : kRules) {
    out << "  <include ignore_missing=\"yes\">/usr/share/fontconfig/conf.avail/" << rule << "</include>\n";
  }
  out << "</fontconfig>\n";
  setenv("FONTCONFIG_FILE", file.c_str(), 1);
  unsetenv("FONTCONFIG_PATH");
}

std::string FolderName(const ::testing::TestInfo& info) {
  std::string name = std::string(info.test_suite_name()) + "." + info.name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

class FreshEngineForEveryTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    gScratch = gRunRoot / FolderName(info);
    std::error_code ec;
    fs::remove_all(gScratch, ec);
    fs::create_directories(gScratch / "tmp");
    fs::create_directories(gScratch / "run");
    fs::permissions(gScratch / "run", fs::perms::owner_all, ec);
    fs::current_path(gScratch);
    setenv("TMPDIR", (gScratch / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gScratch / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (gScratch / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (gScratch / "run").c_str(), 1);
    platform::SetSettingsFolderForTests("");
    platform::ResetTerminationForTests();
    core::ResetEngineState();
    platform::UseHeadlessBackend();
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    core::ResetEngineState();
    fs::current_path(gHome);
    // A failed test keeps its folder, to look at what it left.
    std::error_code ec;
    if (info.result()->Failed()) {
      std::fprintf(stderr, "scratch folder kept: %s\n", gScratch.c_str());
    } else {
      fs::remove_all(gScratch, ec);
    }
    gScratch.clear();
  }
};

}  // namespace

const std::filesystem::path& ScratchFolder() { return gScratch; }

}  // namespace koru::test

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace koru::test;
  std::string root = (fs::temp_directory_path() / "koru-tests-XXXXXX").string();
  if (!::mkdtemp(root.data())) {
    std::perror("koru_tests: no scratch folder");
    return 2;
  }
  gRunRoot = root;
  gHome = fs::current_path();
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LANGUAGE");
  UseOnlyTheBuildsFonts(gRunRoot);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineForEveryTest);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  fs::current_path(gHome, ec);
  bool keep = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(gRunRoot, ec)) {
    keep = keep || (entry.is_directory() && entry.path().filename() != "fontconfig");
  }
  if (!keep) fs::remove_all(gRunRoot, ec);
  return result;
}
