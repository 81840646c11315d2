/*
 * Decodes a bitmap held in memory with SDL and converts it to 24-bit blue-green-red. It then
 * copies the rows into a tightly packed Bitmap24. `out` is written only once every step has
 * succeeded.
 */
#include "platform/bitmap24.h"

#include <SDL2/SDL.h>

#include <climits>
#include <cstring>

namespace koru::platform {

bool DecodeBmp24(const uint8_t* data, std::size_t size, Bitmap24* out) {
  // SDL_RWFromConstMem takes an int size, so larger buffers are refused here rather than
  // truncated.
  if (!data || size == 0 || size > INT_MAX) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return false;
  // The 1 makes SDL close `rw` itself, on failure too.
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return false;
  SDL_Surface* bgr = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
  SDL_FreeSurface(loaded);
  if (!bgr) return false;
  Bitmap24 image;
  image.width = bgr->w;
  image.height = bgr->h;
  const std::size_t row = static_cast<std::size_t>(bgr->w) * 3;
  image.pixels.resize(row * static_cast<std::size_t>(bgr->h));
  SDL_LockSurface(bgr);
  for (int y = 0; y < bgr->h; ++y) {
    // Surface rows are `pitch` bytes apart, which can exceed width * 3 (a 5-pixel row is 15 bytes,
    // padded to 16), so each row is copied separately to drop the padding.
    std::memcpy(image.pixels.data() + row * static_cast<std::size_t>(y),
                static_cast<const uint8_t*>(bgr->pixels) + static_cast<std::size_t>(y) * bgr->pitch, row);
  }
  SDL_UnlockSurface(bgr);
  SDL_FreeSurface(bgr);
  *out = std::move(image);
  return true;
}

}  // namespace koru::platform
