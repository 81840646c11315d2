// The background layer, its zoom view and the overlay.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline int32_t gBgZoomSourceSoft = -1;
inline int32_t gBgZoomSourceGraph = -1;
inline int32_t gOverlayGraph = -1;
inline std::string gOverlayPictureName;

void ClearBgZoomBases();

}  // namespace koru::presentation
