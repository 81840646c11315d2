#include "platform/kit_picture_load.h"

#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/kit_file.h"
#include "platform/kit_soft_image.h"

namespace koru::platform {
namespace {

constexpr int kMaxSide = 16384;

int DecodePng(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return -1;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return -1;
  }
  image.format = PNG_FORMAT_BGRA;
  SoftImage soft;
  soft.width = static_cast<int>(image.width);
  soft.height = static_cast<int>(image.height);
  soft.pixels.resize(static_cast<std::size_t>(soft.width) * soft.height * 4);
  if (!png_image_finish_read(&image, nullptr, soft.pixels.data(), soft.width * 4, nullptr)) {
    png_image_free(&image);
    return -1;
  }
  return AdoptSoftImage(std::move(soft));
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}

// Decodes into `pixels` (BGRA, allocated by the caller once the size is known
// through `allocate`). Holds no object with a destructor: a decoding error
// returns through longjmp.
bool DecodeJpegInto(const uint8_t* data, std::size_t size, uint8_t* (*allocate)(void*, int, int), void* owner) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
#ifdef JCS_EXTENSIONS
  info.out_color_space = JCS_EXT_BGRA;
#else
  info.out_color_space = JCS_RGB;
#endif
  jpeg_start_decompress(&info);
  uint8_t* pixels = nullptr;
  if (info.output_width > 0 && info.output_height > 0 && info.output_width <= static_cast<unsigned>(kMaxSide) &&
      info.output_height <= static_cast<unsigned>(kMaxSide)) {
    pixels = allocate(owner, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  }
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const std::size_t stride = std::size_t{info.output_width} * 4;
  while (info.output_scanline < info.output_height) {
    uint8_t* row = pixels + stride * info.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
#ifndef JCS_EXTENSIONS
    // Spread RGB triples into BGRA, from the end so nothing is overwritten early.
    for (int x = static_cast<int>(info.output_width) - 1; x >= 0; --x) {
      const uint8_t r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
      row[x * 4] = b;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = r;
    }
#endif
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

int DecodeJpeg(std::span<const uint8_t> bytes) {
  SoftImage soft;
  soft.hasAlpha = false;
  auto allocate = [](void* owner, int width, int height) -> uint8_t* {
    auto* s = static_cast<SoftImage*>(owner);
    s->width = width;
    s->height = height;
    s->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return s->pixels.data();
  };
  if (!DecodeJpegInto(bytes.data(), bytes.size(), allocate, &soft)) return -1;
  for (std::size_t i = 3; i < soft.pixels.size(); i += 4) soft.pixels[i] = 0xFF;
  return AdoptSoftImage(std::move(soft));
}

int DecodeBmp(std::span<const uint8_t> bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return -1;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return -1;
  const bool alpha = loaded->format->Amask != 0;
  SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
  SDL_FreeSurface(loaded);
  if (!bgra) return -1;
  SoftImage soft;
  soft.width = bgra->w;
  soft.height = bgra->h;
  soft.hasAlpha = alpha;
  soft.pixels.resize(static_cast<std::size_t>(soft.width) * soft.height * 4);
  for (int y = 0; y < soft.height; ++y) {
    std::memcpy(soft.pixels.data() + static_cast<std::size_t>(y) * soft.width * 4,
                static_cast<const uint8_t*>(bgra->pixels) + static_cast<std::size_t>(y) * bgra->pitch,
                static_cast<std::size_t>(soft.width) * 4);
  }
  SDL_FreeSurface(bgra);
  if (!alpha) {
    for (std::size_t i = 3; i < soft.pixels.size(); i += 4) soft.pixels[i] = 0xFF;
  }
  return AdoptSoftImage(std::move(soft));
}

}  // namespace

int KitLoadSoftImageFromMemory(std::span<const uint8_t> bytes) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  return -1;
}

int KitLoadSoftImage(std::string_view path) {
  const std::optional<std::vector<uint8_t>> bytes = KitReadFile(path);
  if (!bytes) return -1;
  return KitLoadSoftImageFromMemory(*bytes);
}

std::vector<uint8_t> EncodePngBytes(std::span<const uint8_t> bgra, int width, int height) {
  if (width <= 0 || height <= 0 || bgra.size() < static_cast<std::size_t>(width) * height * 4) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bgra.data(), width * 4, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bgra.data(), width * 4, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace koru::platform
