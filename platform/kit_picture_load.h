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
// Copies `width` x `height` pixels from (srcX, srcY) of `source` to (destX,
// destY) of `destination`, clipped to both; pixels of a source without alpha
// become opaque. 0, or -1 for a bad handle.
int KitCopySoftImageRect(int srcX, int srcY, int width, int height, int source, int destX, int destY,
                         int destination);

}  // namespace koru::platform
