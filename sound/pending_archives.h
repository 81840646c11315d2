// The archive tables the sound code reads, as the archive work names them;
// replaced by the archive index header once that lands on this branch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/string_list.h"

namespace koru::resources {

inline std::string gBgmArchivePath = "kr_bgm.kru";
inline platform::StringList gBgmArchiveNames;
inline std::vector<uint32_t> gBgmArchiveOffsets;
inline int32_t gBgmIsWady = 0;
inline int32_t gVoiceArchivePresent[10] = {};
inline std::string gVoiceArchivePrefixes[10];
inline std::string gEffectArchivePrefixes[10];

}  // namespace koru::resources
