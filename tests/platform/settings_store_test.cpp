#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "support/scratch_folder.h"
#include "tests/support/planted_fifo.h"

namespace koru::platform {
namespace {

namespace fs = std::filesystem;

// "名前" and "ハルシオン" in Shift-JIS.
constexpr char kNameSjis[] = "\x96\xBC\x91\x4F";
constexpr char kHalcyonSjis[] = "\x83\x6E\x83\x8B\x83\x56\x83\x49\x83\x93";

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder() / "settings";
    fs::remove_all(folder_);
    SetSettingsFolderForTests((folder_ / "koru").string());
  }
  void TearDown() override {
    fs::remove_all(folder_);
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder_;
};

TEST_F(SettingsStore, IntegersAndStringsRoundTrip) {
  EXPECT_TRUE(WriteSettingInt("Game", "Section", "CFG_SCR", 2));
  EXPECT_TRUE(WriteSettingInt("Game", "Section", "FONT_ADJ", -3));
  EXPECT_TRUE(WriteSettingInt("Game", "Section", "BIG", INT_MIN));
  EXPECT_EQ(ReadSettingInt("Game", "Section", "CFG_SCR", 9), 2);
  EXPECT_EQ(ReadSettingInt("Game", "Section", "FONT_ADJ", 9), -3);
  EXPECT_EQ(ReadSettingInt("Game", "Section", "BIG", 9), INT_MIN);

  // Shift-JIS key, section, name and value; bytes that would break the format;
  // blanks at the ends; bytes that are no Shift-JIS at all; and both codes of a
  // CP932 character that has two (they must not merge into one).
  const std::string values[] = {
      kHalcyonSjis,
      std::string("a=b;[c]%41 #x\\y"),
      "  padded\t ",
      "line\nbreak\r",
      "\x83",            // a lead byte at the end
      "\x80\xA0\xFD\xFF",
      "\xED\x40\xFA\x5C",
      "",
  };
  int i = 0;
  for (const std::string& v : values) {
    const std::string name = std::string(kNameSjis) + std::to_string(i++);
    ASSERT_TRUE(WriteSettingString(kHalcyonSjis, kNameSjis, name, v));
    EXPECT_EQ(ReadSettingString(kHalcyonSjis, kNameSjis, name, "default"), v) << name;
  }
  // Readable text in the file: the Japanese name is UTF-8, not escapes.
  const std::string text = FileText(SettingsFilePath(kHalcyonSjis));
  EXPECT_NE(text.find("[\xE5\x90\x8D\xE5\x89\x8D]"), std::string::npos) << text;  // [名前]
  EXPECT_NE(text.find("\xE3\x83\x8F\xE3\x83\xAB"), std::string::npos) << text;   // ハル
  EXPECT_NE(SettingsFilePath(kHalcyonSjis).find("\xE3\x83\x8F"), std::string::npos);
}

TEST_F(SettingsStore, MissingAndNonNumericValuesReadAsTheDefault) {
  EXPECT_EQ(ReadSettingInt("Nothing", "S", "V", 7), 7);  // no file at all
  EXPECT_EQ(ReadSettingString("Nothing", "S", "V", "d"), "d");
  EXPECT_FALSE(fs::exists(folder_));  // reading creates nothing

  fs::create_directories(folder_ / "koru");
  std::ofstream(SettingsFilePath("Game")) << "; made by hand\n"
                                             "[S]\n"
                                             "A=12x\n"
                                             "B=\n"
                                             "C = 12 \n"
                                             "D=+5\n"
                                             "E=2147483648\n"
                                             "F=-2147483648\n"
                                             "G=$10\n"
                                             "H=1 2\n"
                                             "I=+-3\n"
                                             "J=0x10\n"
                                             "K=%E3\n"
                                             "[Other]\n"
                                             "Z=5\n";
  const struct {
    const char* name;
    int value;
  } cases[] = {{"A", -1}, {"B", -1}, {"C", 12}, {"D", 5}, {"E", -1}, {"F", INT_MIN}, {"G", -1},
               {"H", -1}, {"I", -1}, {"J", -1}, {"Z", -1}, {"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(ReadSettingInt("Game", "S", c.name, -1), c.value) << c.name;
  EXPECT_EQ(ReadSettingInt("Game", "Other", "Z", -1), 5);
  EXPECT_EQ(ReadSettingString("Game", "S", "A", "d"), "12x");
  EXPECT_EQ(ReadSettingString("Game", "S", "K", "d"), "\xE3");  // an escaped byte is the raw byte
}

TEST_F(SettingsStore, NamesCompareWithoutCase) {
  ASSERT_TRUE(WriteSettingInt("MyGame", "Main", "Font_Bold", 1));
  EXPECT_EQ(ReadSettingInt("MYGAME", "MAIN", "FONT_BOLD", 0), 1);
  EXPECT_EQ(SettingsFilePath("MyGame"), SettingsFilePath("mygame"));
  // A write under other case replaces the value rather than adding a second one.
  ASSERT_TRUE(WriteSettingInt("mygame", "main", "FONT_BOLD", 2));
  EXPECT_EQ(ReadSettingInt("MyGame", "Main", "font_bold", 0), 2);
  const std::string text = FileText(SettingsFilePath("MyGame"));
  EXPECT_EQ(text, "[Main]\nFONT_BOLD=2\n");
}

TEST_F(SettingsStore, WritesKeepOtherValuesSectionsAndComments) {
  fs::create_directories(folder_ / "koru");
  std::ofstream(SettingsFilePath("Game")) << "# kept\n[A]\nX=1\n\n[B]\nY=2\n";
  ASSERT_TRUE(WriteSettingInt("Game", "A", "Z", 3));
  ASSERT_TRUE(WriteSettingInt("Game", "B", "Y", 4));
  ASSERT_TRUE(WriteSettingInt("Game", "C", "W", 5));
  EXPECT_EQ(FileText(SettingsFilePath("Game")), "# kept\n[A]\nX=1\nZ=3\n\n[B]\nY=4\n\n[C]\nW=5\n");
  EXPECT_EQ(ReadSettingInt("Game", "A", "X", 0), 1);
}

// Key names come from game data: none may reach outside the settings folder,
// and different keys never share a file.
TEST_F(SettingsStore, KeysCannotSteerThePath) {
  const std::string keys[] = {"../evil", "..", ".", "/etc/passwd", "a/b", "a\\b", "", "%", "%25",
                              ".hidden", "nul\x01", "\x83", "x.ini", "Software\\Fernwright"};
  std::set<std::string> paths;
  const fs::path folder = folder_ / "koru";
  for (const std::string& key : keys) {
    const fs::path path = SettingsFilePath(key);
    EXPECT_EQ(path.parent_path(), folder) << key;
    EXPECT_NE(path.filename().string()[0], '.') << key;
    EXPECT_TRUE(paths.insert(path.string()).second) << "shared file for " << key;
    ASSERT_TRUE(WriteSettingInt(key, "S", "V", 1)) << key;
    EXPECT_EQ(ReadSettingInt(key, "S", "V", 0), 1) << key;
  }
  // Everything written is a plain file directly in the folder.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    if (entry.is_directory()) {
      EXPECT_EQ(entry.path(), folder);
    } else {
      EXPECT_EQ(entry.path().parent_path(), folder);
      ++files;
    }
  }
  EXPECT_EQ(files, static_cast<int>(std::size(keys)));
}

// A crash between writing the new file and renaming it over the old one leaves
// the old values, all of them; the next write goes through.
TEST_F(SettingsStore, AFailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(WriteSettingInt("Game", "S", "CFG_SCR", 1));
  ASSERT_TRUE(WriteSettingString("Game", "S", "NAME1", kNameSjis));
  const std::string before = FileText(SettingsFilePath("Game"));

  gAtomicWriteFailBeforeRename = true;
  EXPECT_FALSE(WriteSettingInt("Game", "S", "CFG_SCR", 2));
  EXPECT_FALSE(WriteSettingString("Game", "S", "NAME2", "x"));
  gAtomicWriteFailBeforeRename = false;

  EXPECT_EQ(FileText(SettingsFilePath("Game")), before);
  EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), 1);
  EXPECT_EQ(ReadSettingString("Game", "S", "NAME1", ""), kNameSjis);
  EXPECT_EQ(ReadSettingString("Game", "S", "NAME2", "none"), "none");

  // The temporary left behind does not stand in the way.
  EXPECT_TRUE(WriteSettingInt("Game", "S", "CFG_SCR", 2));
  EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), 2);
  EXPECT_EQ(ReadSettingString("Game", "S", "NAME1", ""), kNameSjis);
  EXPECT_FALSE(fs::exists(SettingsFilePath("Game") + ".tmp"));
}

TEST_F(SettingsStore, AtomicWriteDoesNotFollowAPlantedLink) {
  fs::create_directories(folder_);
  const fs::path target = folder_ / "victim";
  std::ofstream(target) << "precious";
  const fs::path file = folder_ / "out";
  fs::create_symlink(target, file.string() + ".tmp");
  ASSERT_TRUE(WriteFileAtomically(file.string(), "new"));
  EXPECT_EQ(FileText(target.string()), "precious");
  EXPECT_EQ(FileText(file.string()), "new");
}

// A read that fails is no empty file: writing then would keep only the one
// value written. Out of descriptors, or a FIFO in the file's place (which
// must not hang the read either), the write refuses and the file stays.
TEST_F(SettingsStore, AFileThatCannotBeReadIsNeverWrittenOver) {
  ASSERT_TRUE(WriteSettingInt("Game", "S", "CFG_SCR", 1));
  ASSERT_TRUE(WriteSettingString("Game", "S", "NAME1", kNameSjis));
  const std::string before = FileText(SettingsFilePath("Game"));

  gRegularFileOpenFault = EMFILE;
  EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 7), 7);
  EXPECT_FALSE(WriteSettingInt("Game", "S", "FONT_ADJ", 3));
  EXPECT_FALSE(WriteSettingString("Game", "S", "NAME2", "x"));
  gRegularFileOpenFault = 0;
  EXPECT_EQ(FileText(SettingsFilePath("Game")), before);
  EXPECT_EQ(ReadSettingString("Game", "S", "NAME1", ""), kNameSjis);
  EXPECT_TRUE(WriteSettingInt("Game", "S", "FONT_ADJ", 3));
  EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), 1);

  {
    test::PlantedFifo fifo(SettingsFilePath("Other"));
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(ReadSettingInt("Other", "S", "CFG_SCR", 7), 7);
    EXPECT_FALSE(WriteSettingInt("Other", "S", "CFG_SCR", 2));
    EXPECT_FALSE(fifo.hung());
  }
  // A file that is truly absent is simply made.
  EXPECT_TRUE(WriteSettingInt("Other", "S", "CFG_SCR", 2));
  EXPECT_EQ(ReadSettingInt("Other", "S", "CFG_SCR", 7), 2);
}

// The temporary's name is the target's with a unique suffix: a real file
// named like a temporary ("out.tmp") is neither taken over nor removed.
TEST_F(SettingsStore, AtomicWriteLeavesFilesNamedLikeItsTemporaryAlone) {
  fs::create_directories(folder_);
  const fs::path file = folder_ / "out";
  std::ofstream(file.string() + ".tmp") << "a real entry";
  ASSERT_TRUE(WriteFileAtomically(file.string(), "first"));
  ASSERT_TRUE(WriteFileAtomically(file.string(), "second"));
  EXPECT_EQ(FileText(file.string() + ".tmp"), "a real entry");
  EXPECT_EQ(FileText(file.string()), "second");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary is left behind";
  // A target name near the file-name limit still gets a temporary that fits.
  const std::string longName = (folder_ / std::string(250, 'n')).string();
  EXPECT_TRUE(WriteFileAtomically(longName, "long"));
  EXPECT_EQ(FileText(longName), "long");
}

TEST_F(SettingsStore, FolderFollowsXdgConfigHome) {
  SetSettingsFolderForTests("");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(SettingsFolder(), "/some/where/koru");
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    EXPECT_EQ(SettingsFolder(), std::string(home) + "/.config/koru");
  }
  // With no home at all nothing is read from or written anywhere else.
  const std::string savedHome = home ? home : "";
  unsetenv("HOME");
  EXPECT_EQ(SettingsFolder(), "");
  EXPECT_EQ(SettingsFilePath("Game"), "");
  EXPECT_FALSE(WriteSettingInt("Game", "S", "V", 1));
  EXPECT_EQ(ReadSettingInt("Game", "S", "V", 4), 4);
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace koru::platform
