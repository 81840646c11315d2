// The engine's own picture format inside the picture archives: a 16-byte
// header and an LZ byte stream, optionally with a run-length stage and a
// four-lane delta stage under it. Decoding gives a 32-bit soft image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace koru::resources {

inline constexpr std::size_t kPackedPictureHeaderSize = 16;
inline constexpr uint8_t kPackedRunLengthFlag = 0x40;
inline constexpr uint8_t kPackedDeltaFlag = 0x80;

struct PackedPictureHeader {
  uint8_t flags = 0;
  uint8_t bytesPerPixel = 4;
  uint32_t packedSize = 0;  // LZ-stream bytes after the header
  uint32_t lzLength = 0;    // LZ output length; read only with the run-length flag
  uint16_t width = 0;
  uint16_t height = 0;
};

// Reads the picture whose entry starts at the current position of `stream`
// (the header, then exactly its packed size in bytes; the stream stays open)
// and answers a new soft image, or -1 when the data is short or malformed or
// the soft image cannot be made. The soft image is one to be shown: a picture
// larger than ShownPictureFitsBudget allows is refused before it is read.
int DecodePackedPicture(std::FILE* stream);

// The same over an entry in memory (the header at entry[0]).
int DecodePackedPictureBytes(std::span<const uint8_t> entry);

// Decodes to BGRA bytes (width * height * 4, rows top-down) without making a
// soft image; nullopt on malformed data.
std::optional<std::vector<uint8_t>> DecodePackedPicturePixels(std::span<const uint8_t> entry, int* width,
                                                              int* height);

bool ParsePackedPictureHeader(std::span<const uint8_t> bytes, PackedPictureHeader* header);

// The three stages, one forward pass each. The LZ stage writes `length` bytes
// and needs kPictureLzSlack bytes of room after them (a last token may run
// past the end; those bytes are dropped); the run-length stage needs
// kPictureRunSlack. Both answer false, having written nothing outside
// out[0, length + slack), when the input is short or a match reaches before
// the start of the output.
inline constexpr std::size_t kPictureLzSlack = 4096 + 16;
inline constexpr std::size_t kPictureRunSlack = 128;
bool UnpackPictureLz(std::span<const uint8_t> in, uint8_t* out, std::size_t length);
bool ExpandPictureRuns(std::span<const uint8_t> in, uint8_t* out, std::size_t length);
// Turns four interleaved lanes of differences back into running sums.
void UndoPictureDelta(uint8_t* data, std::size_t length);

}  // namespace koru::resources
