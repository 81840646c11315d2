// Whole-file reads: every byte the file holds up to the limit, and the file
// held once while it is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "support/peak_memory.h"
#include "support/scratch_folder.h"

namespace koru::platform {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Counting(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Files around the sizes the reader works in, read whole or up to a limit
// below, at or just past their size.
TEST(RegularFile, ReadsEveryByteUpToTheLimit) {
  const fs::path path = test::ScratchFolder() / "file";
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                 std::size_t{4097}, std::size_t{100000}}) {
    const std::vector<uint8_t> bytes = Counting(size);
    Write(path, bytes);
    for (const std::size_t limit : {size / 2, size, size + 1, std::numeric_limits<std::size_t>::max()}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, limit " << limit);
      std::vector<uint8_t> out = {1, 2, 3};
      ASSERT_EQ(ReadRegularFile(path.string(), &out, limit), FileRead::Read);
      EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                              std::min(size, limit))));
    }
  }
}

// A file read whole with room for one byte more (to tell it from a longer
// one) is held once: its size is all the read adds to the process, with room
// for the sanitizer build's shadow of it (an eighth) and as much again, well
// below a second copy.
TEST(RegularFile, AWholeFileIsHeldOnce) {
  constexpr std::size_t kSize = std::size_t{64} << 20;
  const fs::path path = test::ScratchFolder() / "large";
  Write(path, std::vector<uint8_t>(kSize, 0x5A));
  std::size_t read = 0;
  const int64_t growth = test::PeakGrowthInChild([&] {
    std::vector<uint8_t> out;
    if (ReadRegularFile(path.string(), &out, kSize + 1) == FileRead::Read) read = out.size();
    if (read != kSize) ::_exit(1);
  });
  ASSERT_GE(growth, 0) << "the read failed";
  EXPECT_LE(growth, static_cast<int64_t>(kSize + (kSize >> 2))) << growth / (1 << 20) << " MiB";
}

}  // namespace
}  // namespace koru::platform
