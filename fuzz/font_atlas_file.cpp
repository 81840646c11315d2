// The "_FONTSET.KRU" reader on any file. The first byte says how the rest is
// laid out: as it is, or padded with zeros to the size the reader wants, one
// byte short of it, or one byte over. A file the reader takes must leave an
// atlas of exactly the table's size; one it refuses leaves the atlas alone.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/settings_store.h"
#include "presentation/font_atlas.h"

using namespace koru;
using namespace koru::presentation;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzz::InScratchFolder here;
  platform::SetSettingsFolderForTests(fuzz::ScratchPath());
  gFontName = "F";
  gFontSize = 2;
  SetGlyphCellSize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::InScratchFolder here;
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  const std::size_t whole = kFontAtlasHeaderBytes + static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes;
  switch (data[0] % 4) {
    case 1: file.resize(whole, 0); break;
    case 2: file.resize(whole - 1, 0); break;
    case 3: file.resize(whole + 1, 0); break;
    default: break;
  }
  std::ofstream(kFontAtlasFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  gGlyphAtlas.assign(3, 7);
  if (LoadFontAtlasFile()) {
    if (gGlyphAtlas.size() != whole - kFontAtlasHeaderBytes) __builtin_trap();
  } else if (gGlyphAtlas.size() != 3) {
    __builtin_trap();
  }
  return 0;
}
