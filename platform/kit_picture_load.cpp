#include "platform/kit_picture_load.h"

#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/kit_file.h"
#include "platform/kit_soft_image.h"
#include "platform/little_endian.h"

namespace koru::platform {
namespace {

int DecodePng(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return -1;
  if (!PictureFitsBudget(image.width, image.height)) {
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
  // The decoder's own tables (a progressive picture keeps every coefficient,
  // up to twice the pixels' bytes) stay within a bound too: past it the
  // decoder gives up instead of allocating.
  info.mem->max_memory_to_use = 2 * kPictureByteBudget;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!PictureFitsBudget(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
#ifdef JCS_EXTENSIONS
  info.out_color_space = JCS_EXT_BGRA;
#else
  info.out_color_space = JCS_RGB;
#endif
  jpeg_start_decompress(&info);
  uint8_t* pixels = nullptr;
  if (PictureFitsBudget(info.output_width, info.output_height)) {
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

// The size a BMP header claims, read before the file reaches SDL, which
// allocates the whole surface before it reads a pixel (a 64-byte RLE file may
// claim gigabytes). False when the header is too short to tell.
bool BmpClaimedSize(std::span<const uint8_t> bytes, int64_t* width, int64_t* height) {
  if (bytes.size() < 26) return false;
  const uint8_t* p = bytes.data();
  const uint32_t infoSize = LoadLe32(p + 14);
  if (infoSize == 12) {  // the old core header: 16-bit sides
    *width = LoadLe16(p + 18);
    *height = LoadLe16(p + 20);
    return true;
  }
  // A negative height means rows stored top-down.
  *width = static_cast<int32_t>(LoadLe32(p + 18));
  *height = static_cast<int32_t>(LoadLe32(p + 22));
  *width = *width < 0 ? -*width : *width;
  *height = *height < 0 ? -*height : *height;
  return true;
}

int DecodeBmp(std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return -1;  // SDL's memory reader takes an int
  int64_t claimedWidth = 0;
  int64_t claimedHeight = 0;
  if (!BmpClaimedSize(bytes, &claimedWidth, &claimedHeight) || !PictureFitsBudget(claimedWidth, claimedHeight)) {
    return -1;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return -1;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return -1;
  if (!PictureFitsBudget(loaded->w, loaded->h)) {
    SDL_FreeSurface(loaded);
    return -1;
  }
  const bool alpha = loaded->format->Amask != 0;
  SoftImage soft;
  soft.width = loaded->w;
  soft.height = loaded->h;
  soft.hasAlpha = alpha;
  soft.pixels.resize(static_cast<std::size_t>(soft.width) * soft.height * 4);
  // Converted straight into the soft image's pixels: a copy, not a blend.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(soft.pixels.data(), soft.width, soft.height, 32,
                                                           soft.width * 4, SDL_PIXELFORMAT_BGRA32);
  const bool converted = target && SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE) == 0 &&
                         SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
  SDL_FreeSurface(target);
  SDL_FreeSurface(loaded);
  if (!converted) return -1;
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
