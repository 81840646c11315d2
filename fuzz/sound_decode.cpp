// Sound files from the archives: the Ogg, MP3 and WAV decoders behind the kit's
// loader, and a WADY header with the start of its data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound_decode.h"
#include "sound/wady.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  (void)koru::platform::DecodeSound(bytes);
  if (size >= koru::sound::kWadyHeaderSize) {
    const auto header = koru::sound::ReadWadyHeader(data);
    if (header && koru::sound::IsPlayableWadyHeader(*header)) {
      const std::size_t codes = size - koru::sound::kWadyHeaderSize;
      const int frames = static_cast<int>(codes / static_cast<std::size_t>(header->channels));
      std::vector<int16_t> pcm(static_cast<std::size_t>(frames) * header->channels + 1);
      int16_t values[2] = {header->loopValues[0], header->loopValues[1]};
      koru::sound::DecodeWadyBlock(data + koru::sound::kWadyHeaderSize, pcm.data(), frames, header->scale,
                                   header->channels, values);
    }
  }
  return 0;
}
