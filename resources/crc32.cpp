/*
 * Builds the 256-entry table for the reflected CRC-32 at compile time and updates a running CRC
 * one byte per table lookup; neither the start value nor the result is inverted.
 */
#include "resources/crc32.h"

#include <array>

namespace koru::resources {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight shift-and-conditional-xor steps per byte value; the static_assert below checks entry 1
    // against the well-known table.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x77073096u);

}  // namespace

uint32_t UpdateCrc32(const void* data, std::size_t length, uint32_t crc) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (std::size_t i = 0; i < length; ++i) crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace koru::resources
