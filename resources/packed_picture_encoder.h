// Writes packed pictures (the packer's side of packed_picture.h): the delta
// stage, the run-length stage and the LZ stage, each usable alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace koru::resources {

// Which tokens the LZ stage may use; all by default. Tests and the packer's
// options turn kinds off to show that the decoder reads each one.
struct PictureLzTokens {
  bool literalRuns = true;    // 9 to 40 literals in one token
  bool shortMatches = true;   // length 2-4, distance 1-32
  bool middleMatches = true;  // length 3-18, distance 1-1024
  bool longMatches = true;    // length 3-255, 256, 1024, 4096, distance 1-16384
};

std::vector<uint8_t> PackPictureLz(std::span<const uint8_t> data, const PictureLzTokens& tokens = {});
std::vector<uint8_t> PackPictureRuns(std::span<const uint8_t> data);
std::vector<uint8_t> ApplyPictureDelta(std::span<const uint8_t> data);

// A whole packed picture of `width` x `height` BGRA pixels. `stages` is a
// combination of kPackedRunLengthFlag and kPackedDeltaFlag, or -1 to try all
// four and keep the smallest.
std::vector<uint8_t> EncodePackedPicture(std::span<const uint8_t> bgra, int width, int height, int stages = -1,
                                         const PictureLzTokens& tokens = {});

}  // namespace koru::resources
