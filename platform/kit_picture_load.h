// The kit's picture loader: PNG (libpng), JPEG (libjpeg) and BMP (SDL) files
// read through the archive-first file layer into soft images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace koru::platform {

// Loads the picture file at `path` (Shift-JIS, data-folder relative, through
// the file layer) as a new soft image, or -1 when it is missing or cannot be
// decoded. JPEG and BMP pictures without alpha come back opaque.
int KitLoadSoftImage(std::string_view path);
// The same over the file's bytes in memory.
int KitLoadSoftImageFromMemory(std::span<const uint8_t> bytes);

}  // namespace koru::platform
