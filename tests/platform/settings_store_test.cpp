#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "support/file_call_counts.h"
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
  // Everything written is a plain file directly in the folder: each key's
  // settings file, and beside it the lock its writes take.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    if (entry.is_directory()) {
      EXPECT_EQ(entry.path(), folder);
    } else {
      EXPECT_EQ(entry.path().parent_path(), folder);
      const std::string name = entry.path().string();
      if (name.ends_with(".ini.write.lock")) {
        EXPECT_TRUE(paths.count(name.substr(0, name.size() - std::strlen(".write.lock")))) << name;
      } else {
        ++files;
      }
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

// Something planted where a write takes its lock refuses the write, which
// says so, instead of being followed or waited on; the file keeps its values.
TEST_F(SettingsStore, APlantedWriteLockRefusesTheWrite) {
  ASSERT_TRUE(WriteSettingInt("Game", "S", "CFG_SCR", 1));
  const std::string lock = SettingsFilePath("Game") + ".write.lock";
  const fs::path target = folder_ / "target";
  const struct {
    const char* what;
    bool (*plant)(const std::string& lock, const fs::path& target);
  } cases[] = {
      {"a link", [](const std::string& l, const fs::path& t) { return ::symlink(t.c_str(), l.c_str()) == 0; }},
      {"a FIFO", [](const std::string& l, const fs::path&) { return ::mkfifo(l.c_str(), 0600) == 0; }},
      {"a folder", [](const std::string& l, const fs::path&) { return fs::create_directory(l); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(lock);
    ASSERT_TRUE(c.plant(lock, target));
    const std::string before = FileText(SettingsFilePath("Game"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettingInt("Game", "S", "CFG_SCR", 2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not written"), std::string::npos);
    EXPECT_EQ(FileText(SettingsFilePath("Game")), before);
    EXPECT_FALSE(fs::exists(target));
  }
  fs::remove_all(lock);
  EXPECT_TRUE(WriteSettingInt("Game", "S", "CFG_SCR", 2));
  EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), 2);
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

// Copies of one game in other data folders share its settings file, and each
// writes it whenever its player changes a setting: processes writing values
// of one key at the same moment keep every value each write said it stored.
TEST_F(SettingsStore, ProcessesWritingOneKeyAtOnceKeepEveryValue) {
  constexpr int kProcesses = 3;
  constexpr int kValues = 15;
  auto name = [](int process, int value) { return "P" + std::to_string(process) + "_" + std::to_string(value); };
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<std::pair<pid_t, int>> writers;  // process, the pipe it reports each write on
  for (int p = 0; p < kProcesses; ++p) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      ::close(report[0]);
      char start = 0;
      if (::read(go[0], &start, 1) != 0) ::_exit(2);  // all start as the test closes the pipe
      for (int v = 0; v < kValues; ++v) {
        const char written = WriteSettingInt("Game", "S", name(p, v), v) ? 1 : 0;
        if (::write(report[1], &written, 1) != 1) ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(report[1]);
    writers.emplace_back(pid, report[0]);
  }
  ::close(go[0]);
  ::close(go[1]);
  int lost = 0;
  for (int p = 0; p < kProcesses; ++p) {
    const auto [pid, report] = writers[static_cast<std::size_t>(p)];
    std::string written;
    char byte = 0;
    while (::read(report, &byte, 1) == 1) written.push_back(byte);
    ::close(report);
    ASSERT_EQ(written.size(), static_cast<std::size_t>(kValues));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int v = 0; v < kValues; ++v) {
      EXPECT_EQ(written[static_cast<std::size_t>(v)], 1) << name(p, v) << " was not written";
      if (written[static_cast<std::size_t>(v)] == 1 && ReadSettingInt("Game", "S", name(p, v), -1) != v) ++lost;
    }
  }
  EXPECT_EQ(lost, 0) << "values written and then lost, of " << kProcesses * kValues;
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

// --- A failure of every kind at every file call of a write, then more writes -------------

struct WriteFaultCase {
  const char* name;
  FileFault fault;
  bool faultsGoOn;  // every call after the one that failed fails too, as on a disk gone bad
  bool firstWrite;  // the key has no file yet
};

void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.name; }

class SettingsWriteFaults : public SettingsStore, public ::testing::WithParamInterface<WriteFaultCase> {
 protected:
  // The file as the case finds it: none, or two values of the game.
  void Arrange() {
    fs::remove_all(folder_);
    if (GetParam().firstWrite) return;
    fs::create_directories(folder_ / "koru");
    std::ofstream(SettingsFilePath("Game"), std::ios::binary) << "[S]\nCFG_SCR=1\nNAME1=\xE5\x90\x8D\xE5\x89\x8D\n";
  }
  std::string Text() const {
    const std::string path = SettingsFilePath("Game");
    return fs::exists(path) ? FileText(path) : "<none>";
  }
  // The write the faults are put into.
  static bool Write() { return WriteSettingInt("Game", "S", "CFG_SCR", 2); }
  // Only the calls on the settings folder's files count.
  FileCallSeam Seam(int n) const {
    FileCallSeam seam{0, n, GetParam().fault};
    seam.faultsGoOn = GetParam().faultsGoOn;
    const fs::path folder = folder_ / "koru";
    seam.owns = [folder](FileCall, std::string_view path) { return fs::path(path).parent_path() == folder; };
    return seam;
  }
  // The write with the n-th call failing, crashing or killed (in a child
  // process): whether it answered that it stored the value, and whether the
  // n-th call was reached. `made` gets the calls of each kind.
  bool Faulted(int n, bool* reached, FileCallSeam* made) {
    if (GetParam().fault != FileFault::Kill) {
      gFileCalls = Seam(n);
      bool written = false;
      try {
        written = Write();
      } catch (const FileCallCrash&) {
        written = false;
      }
      *made = gFileCalls;
      gFileCalls = {};
      *reached = made->calls >= n;
      return written;
    }
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe[0]);
      gFileCalls = Seam(n);
      const bool written = Write();
      const auto& kinds = gFileCalls.byKind;
      const bool sent = ::write(pipe[1], kinds.data(), sizeof kinds) == static_cast<ssize_t>(sizeof kinds);
      ::_exit(!written ? 4 : gFileCalls.calls >= n ? 3 : sent ? 0 : 5);
    }
    ::close(pipe[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(::read(pipe[0], made->byKind.data(), sizeof made->byKind), static_cast<ssize_t>(sizeof made->byKind));
    }
    ::close(pipe[0]);
    *reached = killed;
    return !killed;
  }
};

// The write fails, crashes or is killed at each of its file calls in turn.
// The file is all along the old one or the new one, whole; a write that
// answers that it stored its value has stored it, and one that did not store
// it answers so; the writes after it go through and keep every value any
// write said it stored; the next start leaves nothing but the settings and
// their locks in the folder.
TEST_P(SettingsWriteFaults, NoValueReportedWrittenIsLost) {
  ASSERT_NO_FATAL_FAILURE(Arrange());
  const std::string before = Text();
  ASSERT_TRUE(Write());
  const std::string after = Text();
  FileCallSeam made;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(Arrange());
    bool reached = false;
    const bool written = Faulted(n, &reached, &made);
    const std::string now = Text();
    EXPECT_TRUE(now == before || now == after) << now;
    if (written) {
      EXPECT_EQ(now, after);
    } else {
      EXPECT_TRUE(reached) << "a write that met no fault answered that it failed";
    }

    ASSERT_TRUE(WriteSettingInt("Game", "S", "FONT_ADJ", 3));
    ASSERT_TRUE(WriteSettingString("Game", "S", "NAME2", "x"));
    if (written) {
      EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), 2);
    } else {
      EXPECT_EQ(ReadSettingInt("Game", "S", "CFG_SCR", 0), now == after ? 2 : GetParam().firstWrite ? 0 : 1);
    }
    if (!GetParam().firstWrite) {
      EXPECT_EQ(ReadSettingString("Game", "S", "NAME1", ""), kNameSjis);
    }
    EXPECT_EQ(ReadSettingInt("Game", "S", "FONT_ADJ", 0), 3);
    EXPECT_EQ(ReadSettingString("Game", "S", "NAME2", ""), "x");

    TidySettingsFile("Game");
    for (const auto& entry : fs::directory_iterator(folder_ / "koru")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "game.ini" || (name.starts_with("game.ini.") && name.ends_with(".lock"))) << name;
    }
    if (!reached) break;
  }
  // Faults were put in: the write made each call it must through the file calls.
  test::ExpectCallsMade(made, {{FileCall::Create, 1},
                               {FileCall::Write, 1},
                               {FileCall::Sync, 1},
                               {FileCall::Close, 1},
                               {FileCall::Rename, 1},
                               {FileCall::SyncFolder, 1}});
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsWriteFaults,
                         ::testing::Values(WriteFaultCase{"FailOnce", FileFault::Fail, false, false},
                                           WriteFaultCase{"FailFromThereOn", FileFault::Fail, true, false},
                                           WriteFaultCase{"FailTheFirstWrite", FileFault::Fail, false, true},
                                           WriteFaultCase{"Crash", FileFault::Crash, false, false},
                                           WriteFaultCase{"Kill", FileFault::Kill, false, false},
                                           WriteFaultCase{"KillTheFirstWrite", FileFault::Kill, false, true}),
                         [](const ::testing::TestParamInfo<WriteFaultCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace koru::platform
