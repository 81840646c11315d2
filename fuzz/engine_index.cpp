// Engine archive index loader: any bytes as a script, picture or music
// archive. Reads the index, then every entry it kept (pictures are decoded).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/kit_soft_image.h"
#include "resources/engine_archive.h"
#include "resources/packed_picture.h"

using namespace koru::resources;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (EngineArchiveKind kind : {EngineArchiveKind::Script, EngineArchiveKind::Picture, EngineArchiveKind::Music}) {
    std::FILE* f = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    EngineArchiveIndex index;
    const IndexResult r = ReadEngineArchiveIndex(f, size, kind, &index);
    std::fclose(f);
    if (r != IndexResult::Loaded) continue;
    for (int i = 0; i < index.names.Count(); ++i) {
      // The loader keeps only entries inside the file: reading them must stay inside too.
      const std::span<const uint8_t> entry(data + index.offsets[i], index.sizes[i]);
      if (kind == EngineArchiveKind::Picture) {
        PackedPictureHeader h;
        if (ParsePackedPictureHeader(entry, &h) && std::size_t{h.width} * h.height > (1u << 20)) continue;
        const int image = DecodePackedPictureBytes(entry);
        if (image != -1) koru::platform::KitDeleteSoftImage(image);
      } else if (kind == EngineArchiveKind::Script) {
        std::vector<uint8_t> bytes(entry.begin(), entry.end());
        DescrambleScriptBytes(bytes);
      }
    }
  }
  return 0;
}
