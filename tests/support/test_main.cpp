// The test program's entry. Every test starts from the engine a fresh process
// has, in a scratch folder of its own, and sees only the fonts, locale and
// folders that the build gives it, whatever this machine has installed.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_reset.h"
#include "platform/backend.h"
#include "platform/font_face.h"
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

// The first folder inside the open folder `fd`, after removing every other kind of
// entry it holds; empty when it holds no folder.
std::string EmptyAllButAFolder(int fd) {
  DIR* dir = ::fdopendir(::dup(fd));
  if (!dir) return {};
  ::rewinddir(dir);
  std::string folder;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      folder = name;
      break;
    }
    ::unlinkat(fd, name.c_str(), 0);
  }
  ::closedir(dir);
  return folder;
}

// Removes a folder and everything below it, however deep a test made it: each
// step opens one level from the last, so neither the length of the path nor the
// number of open files stops it (std::filesystem::remove_all holds a descriptor
// per level, and a plain user may open only so many).
void RemoveTree(const fs::path& root) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<std::string> entered;
  for (;;) {
    const std::string folder = EmptyAllButAFolder(fd);
    if (!folder.empty()) {
      const int child = ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(fd);
      if (child < 0) return;
      fd = child;
      entered.push_back(folder);
      continue;
    }
    if (entered.empty()) break;
    const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (parent < 0) return;
    fd = parent;
    // One that cannot go would be entered again and again.
    if (::unlinkat(fd, entered.back().c_str(), AT_REMOVEDIR) != 0) break;
    entered.pop_back();
  }
  ::close(fd);
  if (entered.empty()) ::rmdir(root.c_str());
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
    RemoveTree(gScratch);
    fs::create_directories(gScratch / "tmp");
    fs::create_directories(gScratch / "run");
    fs::permissions(gScratch / "run", fs::perms::owner_all, ec);
    fs::current_path(gScratch);
    setenv("TMPDIR", (gScratch / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gScratch / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (gScratch / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (gScratch / "run").c_str(), 1);
    platform::SetSettingsFolderForTests("");
    platform::SetFaceCatalogueForTests(std::nullopt);
    platform::ResetTerminationForTests();
    core::ResetEngineState();
    platform::UseHeadlessBackend();
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    core::ResetEngineState();
    fs::current_path(gHome);
    // A failed test keeps its folder, to look at what it left.
    if (info.result()->Failed()) {
      std::fprintf(stderr, "scratch folder kept: %s\n", gScratch.c_str());
    } else {
      RemoveTree(gScratch);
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
  int result = RUN_ALL_TESTS();
  // Where every test must run (window-tests.sh under CI sets it), a skipped
  // test, or none run at all, fails the run.
  if (const char* noSkips = std::getenv("KORU_NO_SKIPS"); result == 0 && noSkips && *noSkips) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() > 0 || unit.test_to_run_count() == 0) {
      std::fprintf(stderr, "%s: %d of %d tests skipped, and KORU_NO_SKIPS asks that every test run\n", argv[0],
                   unit.skipped_test_count(), unit.test_to_run_count());
      result = 1;
    }
  }
  std::error_code ec;
  fs::current_path(gHome, ec);
  bool keep = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(gRunRoot, ec)) {
    keep = keep || (entry.is_directory() && entry.path().filename() != "fontconfig");
  }
  if (!keep) RemoveTree(gRunRoot);
  return result;
}
