// The background layer, its zoom view and the overlay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koru::presentation {

// Name of the current background exactly as it was requested.
inline std::string gBgName;

inline int32_t gBgZoomSourceSoft = -1;
inline int32_t gBgZoomSourceGraph = -1;
inline int32_t gOverlayGraph = -1;
inline std::string gOverlayPictureName;

void ClearBgZoomBases();

// A colour of three characters as 0xRRGGBB: each 0-9 or A-F gives that digit times
// 16, any other or missing character 255.
uint32_t ParseRgbHex(std::string_view text);

}  // namespace koru::presentation
