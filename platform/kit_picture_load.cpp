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
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/little_endian.h"

namespace koru::platform {
namespace {

// Where a decoder puts a picture: asked once the size is known for width x
// height x 4 bytes (blue, green, red, alpha; rows top-down), it answers them,
// or null to refuse. `alpha` false: the picture has none, and the alpha bytes
// are left for the owner to make opaque. `fits` says which sizes the owner
// takes at all; the decoder asks it before it allocates anything for the
// picture.
struct PixelSink {
  uint8_t* (*allocate)(void* owner, int width, int height, bool alpha);
  void* owner;
  bool (*fits)(int64_t width, int64_t height);
  uint8_t* Allocate(int width, int height, bool alpha) const { return allocate(owner, width, height, alpha); }
  bool Fits(int64_t width, int64_t height) const { return fits(width, height); }
};

// The pixels of a soft image or a graph sized for the picture, four bytes a
// pixel either way.
template <typename Picture>
uint8_t* SizePixels(void* owner, int width, int height, bool alpha) {
  auto* picture = static_cast<Picture*>(owner);
  picture->width = width;
  picture->height = height;
  picture->hasAlpha = alpha;
  picture->pixels.assign(static_cast<std::size_t>(width) * height * 4 / sizeof picture->pixels[0], 0);
  return reinterpret_cast<uint8_t*>(picture->pixels.data());
}

bool DecodePngInto(std::span<const uint8_t> bytes, const PixelSink& sink) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  uint8_t* pixels = nullptr;
  if (sink.Fits(image.width, image.height)) {
    pixels = sink.Allocate(static_cast<int>(image.width), static_cast<int>(image.height), true);
  }
  if (!pixels) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, pixels, static_cast<png_int_32>(image.width * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}

// Holds no object with a destructor: a decoding error returns through longjmp.
bool DecodeJpegInto(std::span<const uint8_t> bytes, const PixelSink& sink) {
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
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!sink.Fits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The decoder's own tables (a progressive picture keeps every coefficient,
  // up to twice the pixels' bytes) and the pixels stay within the budget
  // together: past it the decoder gives up instead of allocating.
  info.mem->max_memory_to_use =
      static_cast<long>(kPictureByteBudget - int64_t{info.image_width} * info.image_height * 4);
#ifdef JCS_EXTENSIONS
  info.out_color_space = JCS_EXT_BGRA;
#else
  info.out_color_space = JCS_RGB;
#endif
  jpeg_start_decompress(&info);
  uint8_t* pixels = nullptr;
  if (sink.Fits(info.output_width, info.output_height)) {
    pixels = sink.Allocate(static_cast<int>(info.output_width), static_cast<int>(info.output_height), false);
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

// The size and bits per pixel a BMP header claims, read before the file
// reaches SDL, which allocates the whole surface before it reads a pixel (a
// 64-byte RLE file may claim gigabytes). False when the header is too short to
// tell.
bool BmpClaimedSize(std::span<const uint8_t> bytes, int64_t* width, int64_t* height, int* bits) {
  if (bytes.size() < 30) return false;
  const uint8_t* p = bytes.data();
  const uint32_t infoSize = LoadLe32(p + 14);
  if (infoSize == 12) {  // the old core header: 16-bit sides
    *width = LoadLe16(p + 18);
    *height = LoadLe16(p + 20);
    *bits = LoadLe16(p + 24);
    return true;
  }
  // A negative height means rows stored top-down.
  *width = static_cast<int32_t>(LoadLe32(p + 18));
  *height = static_cast<int32_t>(LoadLe32(p + 22));
  *width = *width < 0 ? -*width : *width;
  *height = *height < 0 ? -*height : *height;
  *bits = LoadLe16(p + 28);
  return true;
}

// SDL's surface is held beside the picture while it is converted: both count.
// A surface keeps at least a byte a pixel, rows padded to four bytes.
bool BmpFitsBudget(const PixelSink& sink, int64_t width, int64_t height, int bits) {
  if (!sink.Fits(width, height)) return false;
  const int64_t surfaceRow = (width * std::clamp(bits, 8, 32) / 8 + 3) / 4 * 4;
  return width * height * 4 + surfaceRow * height <= kPictureByteBudget;
}

bool DecodeBmpInto(std::span<const uint8_t> bytes, const PixelSink& sink) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;  // SDL's memory reader takes an int
  int64_t claimedWidth = 0;
  int64_t claimedHeight = 0;
  int bits = 0;
  if (!BmpClaimedSize(bytes, &claimedWidth, &claimedHeight, &bits) ||
      !BmpFitsBudget(sink, claimedWidth, claimedHeight, bits)) {
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return false;
  const bool alpha = loaded->format->Amask != 0;
  uint8_t* pixels = nullptr;
  if (BmpFitsBudget(sink, loaded->w, loaded->h, bits)) pixels = sink.Allocate(loaded->w, loaded->h, alpha);
  // Converted straight into the picture's pixels: a copy, not a blend.
  SDL_Surface* target = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, loaded->w, loaded->h, 32, loaded->w * 4,
                                                                    SDL_PIXELFORMAT_BGRA32)
                               : nullptr;
  const bool converted = target && SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE) == 0 &&
                         SDL_BlitSurface(loaded, nullptr, target, nullptr) == 0;
  SDL_FreeSurface(target);
  SDL_FreeSurface(loaded);
  return converted;
}

bool DecodeInto(std::span<const uint8_t> bytes, const PixelSink& sink) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return DecodePngInto(bytes, sink);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpegInto(bytes, sink);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmpInto(bytes, sink);
  return false;
}

}  // namespace

int KitLoadSoftImageFromMemory(std::span<const uint8_t> bytes) {
  // A picture file is loaded as a soft image to be shown: a graph will be drawn from it.
  SoftImage soft;
  if (!DecodeInto(bytes, PixelSink{SizePixels<SoftImage>, &soft, ShownPictureFitsBudget})) return -1;
  if (!soft.hasAlpha) {
    for (std::size_t i = 3; i < soft.pixels.size(); i += 4) soft.pixels[i] = 0xFF;
  }
  return AdoptSoftImage(std::move(soft));
}

int KitLoadGraphFromMemory(std::span<const uint8_t> bytes) {
  Graph graph;
  if (!DecodeInto(bytes, PixelSink{SizePixels<Graph>, &graph, PictureFitsBudget})) return -1;
  return AdoptGraph(std::move(graph));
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
