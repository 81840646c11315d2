/*
 * Saves and loads pictures as PNG through libpng's simplified API, treating each 32-bit word as
 * BGRA bytes.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/backend.h"

namespace koru::platform {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> opaque(pixels, pixels + static_cast<std::size_t>(width) * height);
  // A copy is forced opaque, so the caller's top bytes never reach the file.
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  // The image is written beside the target and renamed over it, so a failed write leaves any
  // earlier file at path untouched.
  const std::string tmp = path + ".tmp";
  if (!png_image_write_to_file(&image, tmp.c_str(), 0, opaque.data(), width * 4, nullptr)) {
    std::remove(tmp.c_str());
    return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  pixels->assign(static_cast<std::size_t>(image.width) * image.height, 0);
  // The row stride is width * 4 bytes. On failure, width and height are left as they were.
  if (!png_image_finish_read(&image, nullptr, pixels->data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

}  // namespace koru::platform
