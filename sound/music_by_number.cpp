/*
 * Plays music piece n by building its archive entry name, looking up that entry's offset, and
 * handing the archive path and offset to the stream player.
 */
#include "sound/music_by_number.h"

#include <cstdio>

#include "resources/engine_archive.h"
#include "sound/wady_stream.h"

namespace koru::sound {

int StartWadyBgm(int number) {
  char name[16];
  // Number 7 gives "M07"; three digits print in full, as 123 gives "M123".
  std::snprintf(name, sizeof name, "M%02d", number);
  const int index = resources::gBgmArchive.names.IndexOf(name);
  // An index with no matching offset counts as not found, so it is never read.
  if (index < 0 || static_cast<std::size_t>(index) >= resources::gBgmArchive.offsets.size()) return 1;
  StartWadyStream(resources::gBgmArchivePath, resources::gBgmArchive.offsets[static_cast<std::size_t>(index)]);
  return 0;
}

}  // namespace koru::sound
