// The reflected CRC-32 (polynomial 0xEDB88320) that guards the global save file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace koru::resources {

// Runs `length` bytes through the CRC starting from `crc` and answers the new
// value. Neither the start value nor the result is inverted: the save file
// starts from 0 and stores the result as it comes, so "abc" gives 0xCA6598D0
// where the common CRC-32 (inverted at both ends) gives 0x352441C2.
uint32_t UpdateCrc32(const void* data, std::size_t length, uint32_t crc);

}  // namespace koru::resources
