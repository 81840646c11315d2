// The game's configuration record "_CONFIG.KRU" and the data folder.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

inline int32_t gScreenWidth = 640;
inline int32_t gScreenHeight = 480;
inline std::string gWindowTitle;
// 0: the window may be resized freely and is scaled down to fit the work area;
// 1: its size is fixed.
inline int32_t gWindowSizePolicy = 0;

// Makes the data folder the working folder and reads the record and the user's
// settings. True when the record is missing: the program must end at once.
bool LoadSettings();

}  // namespace koru::core
