#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "resources/crc32.h"

namespace koru::resources {
namespace {

TEST(Crc32, KnownValues) {
  // Worked by hand from the polynomial: no inversion at either end.
  EXPECT_EQ(UpdateCrc32("abc", 3, 0), 0xCA6598D0u);
  // The common CRC-32 of the same bytes (inverted at both ends).
  EXPECT_EQ(~UpdateCrc32("abc", 3, 0xFFFFFFFFu), 0x352441C2u);
  EXPECT_EQ(UpdateCrc32("", 0, 0x12345678u), 0x12345678u);
  EXPECT_EQ(UpdateCrc32("\x01", 1, 0), 0x77073096u);  // table entry 1
}

// zlib's crc32 inverts its start value and its result: ours equals it with the
// inversions undone, for any start value and length, and it runs in pieces.
TEST(Crc32, AgreesWithZlibWithoutInversion) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> bytes(rng() % 300);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    const uint32_t start = round % 3 == 0 ? 0u : static_cast<uint32_t>(rng());
    const uint32_t ours = UpdateCrc32(bytes.data(), bytes.size(), start);
    const uint32_t theirs =
        ~static_cast<uint32_t>(crc32(~start & 0xFFFFFFFFu, bytes.data(), static_cast<uInt>(bytes.size())));
    ASSERT_EQ(ours, theirs) << "round " << round;
    const std::size_t cut = bytes.empty() ? 0 : rng() % bytes.size();
    const uint32_t pieces = UpdateCrc32(bytes.data() + cut, bytes.size() - cut, UpdateCrc32(bytes.data(), cut, start));
    ASSERT_EQ(pieces, ours);
  }
}

}  // namespace
}  // namespace koru::resources
