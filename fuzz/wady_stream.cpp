// The WADY stream player over whole files: any bytes as a music file, started
// at offset 0 (or past a lead-in, by the first byte) and played for a few
// seconds of the virtual clock, so that the refills, the loop returns and the
// end of the data are all reached.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "resources/engine_archive.h"
#include "sound/channels.h"
#include "sound/wady_stream.h"

using namespace koru;

namespace {
platform::HeadlessBackend* gBackend = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzz::InScratchFolder here;
  gBackend = &platform::UseHeadlessBackend();
  platform::KitSetDisplayMode(32, 32, 32, 60);
  platform::KitInitialize();
  sound::ResetSoundSystem();
  resources::gBgmIsWady = 1;
  return sound::gSoundReady ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::InScratchFolder here;
  if (size == 0) return 0;
  const int64_t leadIn = data[0] % 4 == 0 ? 7 : 0;
  {
    std::ofstream out("music.kru", std::ios::binary | std::ios::trunc);
    for (int64_t i = 0; i < leadIn; ++i) out.put('\x5A');
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  sound::StartWadyStream("music.kru", leadIn);
  for (int t = 0; t < 3000; t += 16) {
    gBackend->AdvanceClock(16);
    sound::UpdateSound();
  }
  sound::StopWadyStream();
  return 0;
}
