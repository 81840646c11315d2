// The kit's picture loader: PNG (libpng), JPEG (libjpeg) and BMP (SDL) files
// read through the archive-first file layer into soft images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace koru::platform {

// Loads the picture file at `path` (Shift-JIS, data-folder relative, through
// the file layer) as a new soft image, or -1 when it is missing or cannot be
// decoded. JPEG and BMP pictures without alpha come back opaque. A picture
// larger than a shown picture may be (ShownPictureFitsBudget: its soft image
// and the graph drawn from it within the budget) is refused before anything
// is allocated for it.
int KitLoadSoftImage(std::string_view path);
// The same over the file's bytes in memory.
int KitLoadSoftImageFromMemory(std::span<const uint8_t> bytes);
// The picture file's bytes decoded straight into a new graph (no soft image
// is made on the way, so the whole budget is the graph's), or -1.
int KitLoadGraphFromMemory(std::span<const uint8_t> bytes);
// PNG file bytes of BGRA pixels (rows top-down, alpha kept); empty on failure.
// The packer and the tests write pictures with it.
std::vector<uint8_t> EncodePngBytes(std::span<const uint8_t> bgra, int width, int height);


}  // namespace koru::platform
