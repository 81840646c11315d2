// Kit-format archives shaped to hurt: folder trees deep enough to exhaust any
// walk that recurses, entries whose names collide on the way out, and names
// that look like the packer's own temporaries.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using test::RunPacker;
using test::TempDataFolder;
using test::WriteBytes;
namespace fs = test::fs;

constexpr int kDeepLevels = 100000;

std::string DeepPath(int levels) {
  std::string path;
  path.reserve(static_cast<std::size_t>(levels) * 2 + 8);
  for (int i = 0; i < levels; ++i) path += "d\\";
  return path + "f.bin";
}

Bytes DeepArchive() {
  std::string error;
  const auto archive = BuildKitArchive({{DeepPath(kDeepLevels), test::Bytes("bottom"), 0}}, {}, &error);
  EXPECT_TRUE(archive) << error;
  return archive ? *archive : Bytes{};
}

int MemoryFd(const Bytes& bytes) {
  const int fd = ::memfd_create("kit", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// 100,000 folder levels: the walk, the lookup and the packer's own tree take
// no stack per level.
TEST(HostileArchive, ATreeOfAHundredThousandLevelsIsWalkedAndSearched) {
  std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(DeepArchive()));
  ASSERT_TRUE(c);
  int folders = 0;
  int files = 0;
  std::size_t deepest = 0;
  ForEachArchiveEntry(*c, [&](const std::string& path, const KitFileEntry& e) {
    (IsKitDirectory(e) ? folders : files)++;
    deepest = std::max(deepest, path.size());
  });
  EXPECT_EQ(folders, kDeepLevels);
  EXPECT_EQ(files, 1);
  EXPECT_EQ(deepest, DeepPath(kDeepLevels).size());
  const std::optional<KitFileEntry> bottom = FindArchiveFile(*c, DeepPath(kDeepLevels));
  ASSERT_TRUE(bottom);
  Bytes data;
  EXPECT_TRUE(ReadArchiveEntryData(*c, *bottom, &data));
  EXPECT_EQ(data, test::Bytes("bottom"));
  CloseArchiveFile(*c);
}

// The extract reports the folder it cannot make (the path grows past what the
// system takes) once, and fails; nothing below it is tried.
TEST(HostileArchive, ExtractOfADeepTreeFailsOnceAndCleanly) {
  TempDataFolder folder;
  WriteBytes("deep.kru", DeepArchive());
  const test::ToolRun run = RunPacker({"extract", "deep.kru", "out"});
  EXPECT_EQ(run.status, 1) << run.output.substr(0, 300);
  EXPECT_NE(run.output.find("cannot make the folder"), std::string::npos) << run.output.substr(0, 300);
  EXPECT_LT(run.output.size(), 20000u) << "one report, not one per level";
}

// "x.tmp" beside "x" is an ordinary entry: writing "x" must not take or remove
// it, even when "x.tmp" comes first in the table (the packer sorts names; a
// table from elsewhere need not, so the names are swapped here).
TEST(HostileArchive, ExtractKeepsAnEntryNamedLikeATemporary) {
  TempDataFolder folder;
  std::string error;
  Bytes archive =
      *BuildKitArchive({{"x", test::Bytes("its namesake"), 0}, {"x.tmp", test::Bytes("the file"), 0}}, {}, &error);
  {
    std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(archive));
    ASSERT_TRUE(c);
    const std::optional<KitFileEntry> x = FindArchiveFile(*c, "x");
    const std::optional<KitFileEntry> tmp = FindArchiveFile(*c, "x.tmp");
    ASSERT_TRUE(x && tmp);
    ASSERT_LT(x->address, tmp->address);
    const uint64_t change = x->nameAddress ^ tmp->nameAddress;
    for (const KitFileEntry* e : {&*x, &*tmp}) {
      for (int i = 0; i < 8; ++i) archive[c->headStart + c->fileTableOffset + e->address + i] ^= change >> (8 * i);
    }
    CloseArchiveFile(*c);
  }
  WriteBytes("x.kru", archive);
  const test::ToolRun run = RunPacker({"extract", "x.kru", "out"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(test::ReadBytes("out/x.tmp"), test::Bytes("its namesake"));
  EXPECT_EQ(test::ReadBytes("out/x"), test::Bytes("the file"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("out")) ++entries;
  EXPECT_EQ(entries, 2);
}

// Two names that differ in the archive but become the same file name (CP932
// gives "∵" two codes, 81 E6 and 87 9A): the second would overwrite the
// first, so the extract fails and says which.
TEST(HostileArchive, ExtractFailsWhenTwoEntriesWouldBeOneFile) {
  TempDataFolder folder;
  std::string error;
  const auto archive =
      BuildKitArchive({{"\x81\xE6", test::Bytes("first"), 0}, {"\x87\x9A", test::Bytes("second"), 0}}, {}, &error);
  ASSERT_TRUE(archive) << error;
  WriteBytes("two.kru", *archive);
  const test::ToolRun run = RunPacker({"extract", "two.kru", "out"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("a second entry for"), std::string::npos) << run.output;
  EXPECT_EQ(test::ReadBytes("out/\xE2\x88\xB5"), test::Bytes("first")) << "the first one stays";
}

}  // namespace
}  // namespace koru::resources
