// Copy loops shared by the engine's LZ decoders (packed pictures and the
// kit-format unpacker). A match copies from `distance` bytes back; when the
// distance is shorter than the length the copy repeats the bytes it has just
// written, exactly as a byte-by-byte copy would. The fast forms move 16 bytes
// at a time and may write up to kMatchOverrun bytes past the end of the run,
// so callers keep that much room after their output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace koru::resources {

inline constexpr std::size_t kMatchOverrun = 16;

// Writes the `period`-byte pattern at `pattern` (1 to 16 bytes) repeatedly
// over `length` bytes at `dst`. May write kMatchOverrun bytes past the end.
inline void FillPatternFast(uint8_t* dst, const uint8_t* pattern, std::size_t period, std::size_t length) {
  if (period == 1) {
    std::memset(dst, pattern[0], length);
    return;
  }
  uint8_t block[16];
  for (std::size_t i = 0; i < 16; ++i) block[i] = pattern[i % period];
  // Advancing by a whole number of periods keeps every block in phase.
  const std::size_t step = 16 - 16 % period;
  for (std::size_t done = 0; done < length; done += step) std::memcpy(dst + done, block, 16);
}

// Match copy; may write kMatchOverrun bytes past dst + length.
inline void CopyMatchFast(uint8_t* dst, std::size_t distance, std::size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 16) {
    // Each 16-byte block reads only bytes that lie before it.
    for (std::size_t done = 0; done < length; done += 16) std::memcpy(dst + done, src + done, 16);
    return;
  }
  uint8_t pattern[16];
  std::memcpy(pattern, src, distance);
  FillPatternFast(dst, pattern, distance, length);
}

// Match copy that writes nothing at or past `limit` (dst + length <= limit).
inline void CopyMatchBounded(uint8_t* dst, std::size_t distance, std::size_t length, const uint8_t* limit) {
  if (static_cast<std::size_t>(limit - dst) >= length + kMatchOverrun) {
    CopyMatchFast(dst, distance, length);
    return;
  }
  const uint8_t* src = dst - distance;
  for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
}

}  // namespace koru::resources
