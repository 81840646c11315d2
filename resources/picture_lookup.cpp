#include "resources/picture_lookup.h"

#include <cstdio>
#include <string>

#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "resources/file_layer.h"
#include "resources/packed_picture.h"
#include "resources/picture_sets.h"

namespace koru::resources {

int LoadPngPicture(std::string_view path) {
  // The kit's loader already answers 32-bit pixels with their alpha bytes set
  // (opaque for a file without alpha): the picture is held as loaded, never
  // copied, so that it is held once.
  return platform::KitLoadSoftImage(path);
}

int LoadPicture(std::string_view name) {
  const std::string upper = platform::SjisToUpper(name);
  for (int slot = kKitArchiveSlots - 1; slot >= 0; --slot) {
    if (!gPngArchivePresent[slot]) continue;
    const int image = LoadPngPicture(gPngArchivePrefixes[slot] + upper + ".png");
    if (image != -1) return image;
  }
  for (int slot = kPictureArchiveSlots - 1; slot >= 0; --slot) {
    if (!gPictureArchivePresent[slot]) continue;
    const int i = gPictureArchiveNames[slot].IndexOf(upper);
    if (i < 0) continue;
    // The first archive that names the picture answers, whether or not it decodes.
    std::FILE* f = OpenDataFile(gPictureArchivePaths[slot]);
    if (!f) return -1;
    int image = -1;
    if (std::fseek(f, static_cast<long>(gPictureArchiveOffsets[slot][i]), SEEK_SET) == 0) {
      image = DecodePackedPicture(f);
    }
    std::fclose(f);
    return image;
  }
  return -1;
}

int LoadSystemPicture(std::string_view name) { return LoadPicture(name); }

bool CanLoadPicture(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '#') {
    if (gSpriteSetList.IndexOf(name) >= 0 || gBgSetList.IndexOf(name) >= 0) return true;
  }
  const std::string upper = platform::SjisToUpper(name);
  if (upper.size() == 4 && upper[0] == 'S') return true;
  for (int slot = kKitArchiveSlots - 1; slot >= 0; --slot) {
    if (!gPngArchivePresent[slot]) continue;
    // The name goes as the caller wrote it: the archive lookup ignores ASCII case.
    const int image = platform::KitLoadSoftImage(gPngArchivePrefixes[slot] + std::string(name) + ".png");
    if (image != -1) {
      platform::KitDeleteSoftImage(image);
      return true;
    }
  }
  for (int slot = 0; slot < kPictureArchiveSlots; ++slot) {
    if (gPictureArchivePresent[slot] && gPictureArchiveNames[slot].IndexOf(upper) >= 0) return true;
  }
  return false;
}

}  // namespace koru::resources
