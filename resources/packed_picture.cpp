#include "resources/packed_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/kit_soft_image.h"
#include "platform/little_endian.h"
#include "resources/match_copy.h"

namespace koru::resources {
namespace {


// One LZ token of three bytes (plus its share of a control byte) yields at most
// 4096 bytes, so no stream yields more than this many per input byte.
constexpr uint64_t kMaxLzExpansion = 1366;
// A run token of two bytes and a pattern of k bytes yields at most 8192 x k
// bytes: with k = 4, fewer than 5462 per byte of its input.
constexpr uint64_t kMaxRunExpansion = 5462;

// Appends `size` bytes from `stream` to `out`, reading in bounded chunks so that
// a packed size in a damaged header never allocates more than the stream holds.
bool ReadExactly(std::FILE* stream, std::size_t size, std::vector<uint8_t>* out) {
  constexpr std::size_t kChunk = 1 << 20;
  const std::size_t end = out->size() + size;
  while (out->size() < end) {
    const std::size_t want = std::min(kChunk, end - out->size());
    const std::size_t at = out->size();
    out->resize(at + want);
    if (std::fread(out->data() + at, 1, want, stream) != want) return false;
  }
  return true;
}

}  // namespace

bool ParsePackedPictureHeader(std::span<const uint8_t> bytes, PackedPictureHeader* header) {
  if (bytes.size() < kPackedPictureHeaderSize) return false;
  const uint8_t* p = bytes.data();
  header->flags = p[2];
  header->bytesPerPixel = p[3];
  header->packedSize = platform::LoadLe32(p + 4);
  header->lzLength = platform::LoadLe32(p + 8);
  header->width = platform::LoadLe16(p + 12);
  header->height = platform::LoadLe16(p + 14);
  return true;
}

bool UnpackPictureLz(std::span<const uint8_t> in, uint8_t* out, std::size_t length) {
  const uint8_t* ip = in.data();
  const uint8_t* const ie = ip + in.size();
  uint8_t* op = out;
  uint8_t* const oe = out + length;
  while (op < oe) {
    if (ip >= ie) return false;
    unsigned control = *ip++;
    for (int token = 0; token < 8; ++token, control <<= 1) {
      if (!(control & 0x80)) {
        if (ip >= ie) return false;
        *op++ = *ip++;
      } else {
        if (ip >= ie) return false;
        const unsigned c = *ip++;
        std::size_t len;
        std::size_t dist;
        if (c < 0x80) {
          if ((c & 3) == 3) {
            const std::size_t n = (c >> 2) + 9;
            if (static_cast<std::size_t>(ie - ip) < n) return false;
            std::memcpy(op, ip, n);
            op += n;
            ip += n;
            if (op >= oe) return true;
            continue;
          }
          len = (c & 3) + 2;
          dist = (c >> 2) + 1;
        } else if (c < 0xC0) {
          if (ip >= ie) return false;
          const unsigned d = *ip++;
          len = (d & 0x0F) + 3;
          dist = ((c & 0x3F) << 4) + (d >> 4) + 1;
        } else {
          if (ie - ip < 2) return false;
          const unsigned d = ip[0];
          const unsigned e = ip[1];
          ip += 2;
          dist = ((c & 0x3F) << 8) + d + 1;
          len = e == 255 ? 4096 : e == 254 ? 1024 : e == 253 ? 256 : e + 3;
        }
        if (dist > static_cast<std::size_t>(op - out)) return false;
        // Every token starts before `oe` and writes at most 4096 bytes plus
        // the copy's overrun, all inside the slack.
        CopyMatchFast(op, dist, len);
        op += len;
      }
      if (op >= oe) return true;
    }
  }
  return true;
}

bool ExpandPictureRuns(std::span<const uint8_t> in, uint8_t* out, std::size_t length) {
  const uint8_t* ip = in.data();
  const uint8_t* const ie = ip + in.size();
  std::size_t o = 0;
  while (o < length) {
    if (ip >= ie) return false;
    const unsigned t = *ip++;
    if (t < 0x80) {
      // A literal copy is not cut at the end: at most 127 bytes land in the slack.
      const std::size_t n = t + 1;
      if (static_cast<std::size_t>(ie - ip) < n) return false;
      std::memcpy(out + o, ip, n);
      ip += n;
      o += n;
      continue;
    }
    if (ip >= ie) return false;
    std::size_t n = ((t & 0x1F) << 8) + *ip++ + 1;
    const std::size_t k = ((t >> 5) & 3) + 1;
    if (o + n * k > length) n = (length - o) / k;
    if (static_cast<std::size_t>(ie - ip) < k) return false;
    // The fill's overrun stays inside the slack: o + n * k never passes `length` here.
    if (n > 0) FillPatternFast(out + o, ip, k, n * k);
    ip += k;
    o += n * k;
  }
  return true;
}

void UndoPictureDelta(uint8_t* data, std::size_t length) {
  // The four lanes advance together: one 32-bit word holds one byte of each,
  // and a byte-wise add without carries between lanes gives all four sums.
  uint32_t sum = 0;
  std::size_t p = 0;
  for (; p + 4 <= length; p += 4) {
    uint32_t w;
    std::memcpy(&w, data + p, 4);
    w = ((w & 0x7F7F7F7Fu) + (sum & 0x7F7F7F7Fu)) ^ ((w ^ sum) & 0x80808080u);
    std::memcpy(data + p, &w, 4);
    sum = w;
  }
  for (; p < length; ++p) {
    data[p] = static_cast<uint8_t>(data[p] + (p >= 4 ? data[p - 4] : 0));
  }
}

std::optional<std::vector<uint8_t>> DecodePackedPicturePixels(std::span<const uint8_t> entry, int* width,
                                                              int* height) {
  PackedPictureHeader h;
  if (!ParsePackedPictureHeader(entry, &h)) return std::nullopt;
  // Every stored picture has four bytes per pixel; any other value would make
  // the decoded buffer smaller than the picture.
  if (h.bytesPerPixel != 4) return std::nullopt;
  // Any side the format holds, within the picture budget, which is tested
  // before the output (or the stream's claimed length) is allocated.
  if (!platform::PictureFitsBudget(h.width, h.height)) return std::nullopt;
  const std::span<const uint8_t> stream = entry.subspan(kPackedPictureHeaderSize);
  if (stream.size() < h.packedSize) return std::nullopt;
  const std::span<const uint8_t> packed = stream.first(h.packedSize);
  const std::size_t total = static_cast<std::size_t>(h.width) * h.height * 4;
  const bool runs = (h.flags & kPackedRunLengthFlag) != 0;
  const std::size_t lzLength = runs ? h.lzLength : total;
  if (lzLength > packed.size() * kMaxLzExpansion + 4096) return std::nullopt;
  // Between the stages: the run tokens must be able to make the picture, and
  // no stream of them needs more than three bytes (a run of one one-byte
  // pattern) per byte it makes, so a longer one is refused before it is
  // allocated.
  if (runs && (total > uint64_t{lzLength} * kMaxRunExpansion || lzLength > 3 * uint64_t{total} + 256)) {
    return std::nullopt;
  }

  std::vector<uint8_t> image;
  if (!runs) {
    image.resize(total + kPictureLzSlack);
    if (!UnpackPictureLz(packed, image.data(), total)) return std::nullopt;
  } else {
    std::vector<uint8_t> lz(lzLength + kPictureLzSlack);
    if (!UnpackPictureLz(packed, lz.data(), lzLength)) return std::nullopt;
    image.resize(total + kPictureRunSlack);
    if (!ExpandPictureRuns(std::span<const uint8_t>(lz.data(), lzLength), image.data(), total)) {
      return std::nullopt;
    }
  }
  if (h.flags & kPackedDeltaFlag) UndoPictureDelta(image.data(), total);
  image.resize(total);  // drops the slack; keeps the allocation
  *width = h.width;
  *height = h.height;
  return image;
}

int DecodePackedPictureBytes(std::span<const uint8_t> entry) {
  // A soft image is made to be shown, with a graph drawn from it.
  PackedPictureHeader h;
  if (!ParsePackedPictureHeader(entry, &h) || !platform::ShownPictureFitsBudget(h.width, h.height)) return -1;
  int width = 0;
  int height = 0;
  std::optional<std::vector<uint8_t>> pixels = DecodePackedPicturePixels(entry, &width, &height);
  if (!pixels) return -1;
  platform::SoftImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(*pixels);
  return platform::AdoptSoftImage(std::move(image));
}

int DecodePackedPicture(std::FILE* stream) {
  if (!stream) return -1;
  std::vector<uint8_t> entry;
  if (!ReadExactly(stream, kPackedPictureHeaderSize, &entry)) return -1;
  PackedPictureHeader h;
  ParsePackedPictureHeader(entry, &h);
  if (!platform::ShownPictureFitsBudget(h.width, h.height)) return -1;
  if (!ReadExactly(stream, h.packedSize, &entry)) return -1;
  return DecodePackedPictureBytes(entry);
}

}  // namespace koru::resources
