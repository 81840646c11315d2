#include "sound/wady_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/kit_sound.h"
#include "resources/file_layer.h"
#include "sound/volumes.h"
#include "sound/wady.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::sound {
namespace {

constexpr int kRingSeconds = 4;

// The key code of the value 0: what the file does not hold plays as silence.
constexpr uint8_t kSilentCode = 0x80;

// Reads `bytes` code bytes at the file's position.
void ReadCodes(std::FILE* f, uint8_t* out, std::size_t bytes) {
  const std::size_t got = f ? std::fread(out, 1, bytes, f) : 0;
  if (got < bytes) std::memset(out + got, kSilentCode, bytes - got);
}

bool SilentNow() { return gWadyStream.endPassed && state::gVarBankS[state::SysSlot::BgmPlayOnce] != 0; }

// Refills one second of the ring with the next second of music, going back to
// the loop point (with its decoder values) each time the data end is reached.
void FillSegment(int segment) {
  WadyStreamState& s = gWadyStream;
  const int ch = s.channels;
  int64_t need = static_cast<int64_t>(s.rate) * ch;
  int64_t doneFrames = 0;
  while (need > 0) {
    const int64_t available = s.dataEnd - s.readPosition;
    if (available <= 0 && !s.loopUsable) {
      // No loop point to go back to: the piece has ended, silence follows.
      s.endPassed = true;
      std::fill(s.pcmBuffer.begin() + doneFrames * ch, s.pcmBuffer.begin() + (doneFrames * ch + need), 0);
      break;
    }
    if (available <= 0) {
      s.values[0] = s.loopValues[0];
      s.values[1] = s.loopValues[1];
      s.endPassed = true;
      s.readPosition = s.loopStartPosition;
      if (s.file) fseeko(s.file, s.readPosition, SEEK_SET);
      continue;
    }
    const int64_t take = std::min(need, available);
    ReadCodes(s.file, s.codeBuffer.data(), static_cast<std::size_t>(take));
    DecodeWadyBlock(s.codeBuffer.data(), s.pcmBuffer.data() + doneFrames * ch, static_cast<int>(take / ch), s.scale,
                    ch, s.values, SilentNow());
    doneFrames += take / ch;
    s.readPosition += take;
    need -= take;
  }
  platform::KitWriteStreamBuffer(gStreamBuffer, segment * s.bytesPerSecond, s.pcmBuffer.data(), s.bytesPerSecond);
}

void ReleaseBuffer() {
  if (gStreamBuffer < 0) return;
  if (platform::KitIsStreamPlaying(gStreamBuffer) == 1) platform::KitStopStreamBuffer(gStreamBuffer);
  platform::KitReleaseStreamBuffer(gStreamBuffer);
  gStreamBuffer = -1;
}

}  // namespace

void InitStreamDevice() {
  if (platform::KitInitSoundOutput() != 0) return;
  gSoundReady = true;
  // The work buffers are sized by the first piece that plays (StartWadyStream).
  gWadyStream.codeBuffer.clear();
  gWadyStream.pcmBuffer.clear();
  gWadyStream.open = false;
}

void StartWadyStream(const std::string& path, int64_t offset) {
  if (!gSoundReady) return;
  WadyStreamState& s = gWadyStream;
  s.fadeLevel = 0;
  std::FILE* f = resources::OpenDataFile(path);
  if (!f) return;
  uint8_t raw[kWadyHeaderSize];
  std::optional<WadyHeader> header;
  if (offset >= 0 && fseeko(f, offset, SEEK_SET) == 0 && std::fread(raw, 1, sizeof raw, f) == sizeof raw) {
    header = ReadWadyHeader(raw);
  }
  // The header is checked before anything is sized from it: the work buffers
  // hold four seconds of 88200 code bytes. The loop point must lie in the data
  // only when the piece goes back to it: one that fits the ring, or music set
  // to play once, never does.
  if (!header || !IsPlayableWadyHeader(*header, false)) {
    std::fclose(f);
    return;
  }
  const bool loopUsable = IsPlayableWadyHeader(*header, true);
  const bool fitsTheRing = header->dataLength / header->channels < static_cast<int64_t>(kRingSeconds) * header->rate;
  if (!loopUsable && !fitsTheRing && state::gVarBankS[state::SysSlot::BgmPlayOnce] == 0) {
    std::fclose(f);
    return;
  }
  if (s.open && s.file) std::fclose(s.file);
  const WadyHeader& h = *header;
  s.open = true;
  s.file = f;
  s.scale = h.scale;
  s.channels = h.channels;
  s.rate = h.rate;
  s.dataLength = h.dataLength;
  s.bytesPerSecond = h.rate * h.channels * 2;
  const int64_t dataFrames = h.dataLength / h.channels;
  s.dataEnd = offset + kWadyHeaderSize + dataFrames * h.channels;
  s.loopStartPosition = offset + kWadyHeaderSize + h.loopStart;
  s.loopValues[0] = h.loopValues[0];
  s.loopValues[1] = h.loopValues[1];
  s.loopUsable = loopUsable;
  s.values[0] = s.values[1] = 0;
  s.readPosition = offset + kWadyHeaderSize;

  const int64_t ringFrames = static_cast<int64_t>(kRingSeconds) * h.rate;
  // Four seconds of this piece's code bytes and samples (at most 4 x 88200 of
  // each); a buffer a larger piece made before is kept.
  const std::size_t ringSamples = static_cast<std::size_t>(ringFrames * h.channels);
  if (s.codeBuffer.size() < ringSamples) s.codeBuffer.resize(ringSamples);
  if (s.pcmBuffer.size() < ringSamples) s.pcmBuffer.resize(ringSamples);
  ReadCodes(f, s.codeBuffer.data(), ringSamples);
  s.readPosition += ringFrames * h.channels;
  s.endPassed = false;
  if (dataFrames < ringFrames) {
    s.shortMusic = true;
    std::fill(s.pcmBuffer.begin(), s.pcmBuffer.end(), 0);
    DecodeWadyBlock(s.codeBuffer.data(), s.pcmBuffer.data(), static_cast<int>(dataFrames), s.scale, s.channels,
                    s.values);
  } else {
    s.shortMusic = false;
    DecodeWadyBlock(s.codeBuffer.data(), s.pcmBuffer.data(), static_cast<int>(ringFrames), s.scale, s.channels,
                    s.values);
  }

  ReleaseBuffer();
  gStreamBuffer = platform::KitCreateStreamBuffer(h.format, kRingSeconds * s.bytesPerSecond);
  if (gStreamBuffer >= 0) {
    platform::KitWriteStreamBuffer(gStreamBuffer, 0, s.pcmBuffer.data(), kRingSeconds * s.bytesPerSecond);
    platform::KitSetStreamPosition(gStreamBuffer, 0);
    ApplyStreamVolume();
    platform::KitPlayStreamBuffer(gStreamBuffer, s.shortMusic ? 0 : 1);
    s.writeSegment = 0;
  }
  s.endPassed = false;
  s.refillTicks = 0;
  gStreamPlayState = kStreamPlaying;
}

void StopWadyStream() {
  WadyStreamState& s = gWadyStream;
  if (!s.open) return;
  s.open = false;
  ReleaseBuffer();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  gStreamPlayState = kStreamStopped;
}

void ApplyStreamVolume() {
  WadyStreamState& s = gWadyStream;
  const int m = GetVolume(kVolumeMaster);
  const int b = GetVolume(kVolumeMusic);
  int a = 5420 - (m * b) / 12;
  int f = s.fadeLevel != 0 ? a * s.fadeLevel / 1000 : 0;
  if (gSoundEnabled == 0 || state::gSubScreen == state::kSubPicture) f = 9999 - a;
  if (m == 0 || b == 0) {
    a = 9999;
    f = 0;
  }
  s.attenuation = a;
  // A fade adds up to the base attenuation again, which can pass the device's
  // floor: keep the level inside -10000..0 so that the fade still silences.
  if (gStreamBuffer >= 0) platform::KitSetStreamVolume(gStreamBuffer, std::clamp(-(a + f), -10000, 0));
}

void StartStreamFade(int step) {
  gWadyStream.fadeLevel = step;
  gWadyStream.fadeStep = step;
}

void RefillWadyStream() {
  WadyStreamState& s = gWadyStream;
  if (!gSoundReady || gStreamBuffer < 0 || !s.open) return;
  if (s.fadeLevel != 0) {
    s.fadeLevel += s.fadeStep;
    if (s.fadeLevel > 1000) {
      StopWadyStream();
      s.fadeLevel = 0;
      return;
    }
    // A slow fade lasts longer than the ring: the refill goes on beneath it,
    // or the ring would replay its last four seconds.
  }
  if (s.shortMusic) return;
  if (++s.refillTicks <= 7) return;
  const int cursor = platform::KitGetStreamPosition(gStreamBuffer);
  if (cursor < 0 || s.bytesPerSecond <= 0) return;
  const int current = std::min(cursor / s.bytesPerSecond, kRingSeconds - 1);
  while (s.writeSegment != current) {
    FillSegment(s.writeSegment);
    s.writeSegment = (s.writeSegment + 1) % kRingSeconds;
  }
}

void PauseWadyStream() {
  if (gStreamPlayState != kStreamPlaying) return;
  if (gStreamBuffer >= 0) platform::KitStopStreamBuffer(gStreamBuffer);
  gStreamPlayState = kStreamPaused;
}

void ResumeWadyStream() {
  if (gStreamBuffer < 0) return;
  // A short piece plays once: resuming it must not start it looping.
  platform::KitPlayStreamBuffer(gStreamBuffer, gWadyStream.shortMusic ? 0 : 1);
  gStreamPlayState = kStreamPlaying;
}

}  // namespace koru::sound
