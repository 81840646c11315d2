// Packed-picture decoder: any bytes as a picture-archive entry.
#include <cstddef>
#include <cstdint>

#include "platform/kit_soft_image.h"
#include "resources/packed_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> entry(data, size);
  koru::resources::PackedPictureHeader h;
  // Keep each run's allocation small: a header may ask for 16384 x 16384.
  if (koru::resources::ParsePackedPictureHeader(entry, &h) && std::size_t{h.width} * h.height > (1u << 20)) return 0;
  const int image = koru::resources::DecodePackedPictureBytes(entry);
  if (image != -1) koru::platform::KitDeleteSoftImage(image);
  return 0;
}
