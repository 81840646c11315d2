#include "presentation/background.h"

namespace koru::presentation {

void ClearBgZoomBases() {}

uint32_t ParseRgbHex(std::string_view text) {
  uint32_t colour = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    int value = 255;
    if (c >= '0' && c <= '9') value = (c - '0') * 16;
    if (c >= 'A' && c <= 'F') value = (c - 'A' + 10) * 16;
    colour = (colour << 8) | static_cast<uint32_t>(value);
  }
  return colour;
}

}  // namespace koru::presentation
