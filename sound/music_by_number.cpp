#include "sound/music_by_number.h"

#include <cstdio>

#include "sound/pending_archives.h"
#include "sound/wady_stream.h"

namespace koru::sound {

int StartWadyBgm(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", number);
  const int index = resources::gBgmArchiveNames.IndexOf(name);
  if (index < 0 || static_cast<std::size_t>(index) >= resources::gBgmArchiveOffsets.size()) return 1;
  StartWadyStream(resources::gBgmArchivePath, resources::gBgmArchiveOffsets[static_cast<std::size_t>(index)]);
  return 0;
}

}  // namespace koru::sound
