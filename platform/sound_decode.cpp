/*
 * Turns a whole sound file held in memory (Ogg Vorbis, RIFF WAVE or MPEG audio, chosen by its
 * leading bytes) into a Pcm of interleaved 16-bit samples at one rate with one or two channels,
 * and writes a Pcm back out as a WAV or Ogg Vorbis file. DecodeSound checks the size and the magic
 * bytes and hands the buffer to one of three decoders. Each decoder trims extra channels through
 * AppendFrames and stops adding samples once kMaxSamples would be passed. libvorbisfile reads
 * through MemoryReader callbacks, mpg123 is fed the whole buffer at once, and SDL reads a copy
 * whose chunk sizes WithChunksCutToFile has clamped.
 */
#include "platform/sound_decode.h"

#include <SDL2/SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace koru::platform {
namespace {

// No sound the engine plays comes near this; it bounds what a damaged or
// hostile file can make us allocate (512 MB of samples).
constexpr std::size_t kMaxSamples = std::size_t{256} << 20;

// Read position into a buffer owned by the caller, for libvorbisfile's callbacks; `pos` stays
// within 0..size because only OggRead and OggSeek move it.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  std::size_t pos = 0;
};

// Answers whole items of `size` bytes, as fread does. For example, with 100 bytes left, size 1 and
// count 4096 it copies 100; with size 3 it copies 99 and answers 33, leaving the last byte for a
// later call.
size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const std::size_t left = r->bytes->size() - r->pos;
  const std::size_t n = std::min(count, left / size);
  std::memcpy(ptr, r->bytes->data() + r->pos, n * size);
  r->pos += n * size;
  return n;
}

// SEEK_SET keeps base 0. A target before the start or past the end is refused with -1 and leaves
// `pos` unchanged.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  const auto size = static_cast<ogg_int64_t>(r->bytes->size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->pos);
  if (whence == SEEK_END) base = size;
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  r->pos = static_cast<std::size_t>(to);
  return 0;
}

long OggTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

// Appends interleaved samples of `channels` channels, keeping the first two.
void AppendFrames(Pcm& pcm, const int16_t* s, std::size_t frames, int channels) {
  // `pcm.channels` must not exceed `channels`: the loop takes the first pcm.channels samples of
  // each frame and skips the rest.
  if (channels == pcm.channels) {
    pcm.samples.insert(pcm.samples.end(), s, s + frames * channels);
    return;
  }
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(s[f * channels + c]);
  }
}

std::optional<Pcm> DecodeOgg(const std::vector<uint8_t>& bytes) {
  MemoryReader reader{&bytes};
  OggVorbis_File vf;
  // There is no close callback because the reader lives in this frame and the bytes belong to the
  // caller.
  const ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&vf, -1);
  // The header's rate is 32 bits unsigned; ours is an int.
  if (!info || info->channels < 1 || info->rate <= 0 || info->rate > INT32_MAX) {
    ov_clear(&vf);
    return std::nullopt;
  }
  const int channels = info->channels;
  Pcm pcm;
  pcm.rate = static_cast<int>(info->rate);
  pcm.channels = std::min(channels, 2);
  char buffer[8192];
  int section = 0;
  for (;;) {
    // Little-endian (0), 2-byte words, signed (1); `got` is a byte count, so got / 2 is the number
    // of samples.
    const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    const vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != channels) break;  // a chained stream of another layout ends the sound
    // The check comes before the append, so the sound is cut at the last whole buffer that fits.
    if (pcm.samples.size() + static_cast<std::size_t>(got) / 2 > kMaxSamples) break;
    const std::size_t frames = static_cast<std::size_t>(got) / 2 / channels;
    AppendFrames(pcm, reinterpret_cast<const int16_t*>(buffer), frames, channels);
  }
  ov_clear(&vf);
  return pcm;
}

std::optional<Pcm> DecodeMp3(const std::vector<uint8_t>& bytes) {
  // A function-local static runs mpg123_init once per process; if it fails, every MP3 is refused.
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) return std::nullopt;
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  if (!mh) return std::nullopt;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Every format is cleared and then each supported rate is allowed as signed 16-bit mono or
  // stereo, so mpg123 converts to what AppendFrames expects.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  std::optional<Pcm> result;
  // The whole file is fed at once; when it runs out, mpg123_read stops answering MPG123_OK and the
  // loop ends.
  if (mpg123_open_feed(mh) == MPG123_OK && mpg123_feed(mh, bytes.data(), bytes.size()) == MPG123_OK) {
    Pcm pcm;
    unsigned char out[16384];
    for (;;) {
      std::size_t done = 0;
      const int rc = mpg123_read(mh, out, sizeof out, &done);
      if (rc == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(mh, &rate, &channels, &encoding);
        // Only the first format is accepted. A later change of rate or channels ends the sound and
        // keeps what came before it.
        if (pcm.channels != 0 && (channels != pcm.channels || rate != pcm.rate)) break;
        pcm.rate = static_cast<int>(rate);
        pcm.channels = channels;
        continue;
      }
      // Bytes that arrive before any format is known are dropped.
      if (done > 0 && pcm.channels > 0) {
        if (pcm.samples.size() + done / 2 > kMaxSamples) break;
        AppendFrames(pcm, reinterpret_cast<const int16_t*>(out), done / 2 / pcm.channels, pcm.channels);
      }
      if (rc != MPG123_OK) break;
    }
    // A stream that yields no format or no samples is a failure, not an empty sound.
    if (pcm.channels >= 1 && pcm.channels <= 2 && pcm.rate > 0 && !pcm.samples.empty()) result = std::move(pcm);
  }
  mpg123_delete(mh);
  return result;
}

// SDL's reader allocates what a chunk declares before reading it: a damaged
// file claiming 4 GB of samples would have it ask for 4 GB. Chunk sizes are cut
// to the bytes the file holds first.
std::vector<uint8_t> WithChunksCutToFile(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> fixed = bytes;
  auto cut = [&fixed](std::size_t at, std::size_t room) {
    // The size field is read as a little-endian 32-bit value and rewritten as its smaller value or
    // `room`.
    const uint32_t size = fixed[at] | (fixed[at + 1] << 8) | (fixed[at + 2] << 16) | (static_cast<uint32_t>(fixed[at + 3]) << 24);
    const uint32_t kept = static_cast<uint32_t>(std::min<std::size_t>(size, room));
    for (int i = 0; i < 4; ++i) fixed[at + i] = static_cast<uint8_t>(kept >> (8 * i));
    return kept;
  };
  // DecodeSound only calls this after seeing "RIFF" and "WAVE" at offset 8, so the buffer holds at
  // least 12 bytes and size - 8 cannot wrap.
  cut(4, fixed.size() - 8);
  std::size_t pos = 12;
  while (pos + 8 <= fixed.size()) {
    // Each chunk has an 8-byte id and size, then its body padded to an even length. In a 1000-byte
    // file, a chunk at 36 that claims 0xFFFFFFFF is cut to 956, and pos becomes 1000, which ends
    // the walk.
    const uint32_t size = cut(pos + 4, fixed.size() - pos - 8);
    pos += 8 + static_cast<std::size_t>(size) + (size & 1);
  }
  return fixed;
}

std::optional<Pcm> DecodeWav(const std::vector<uint8_t>& original) {
  const std::vector<uint8_t> bytes = WithChunksCutToFile(original);
  // DecodeSound has already refused inputs over INT32_MAX bytes, so the size fits the int.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // freesrc 1 hands `rw` to SDL to close.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return std::nullopt;
  std::optional<Pcm> result;
  const int channels = std::min<int>(spec.channels, 2);
  SDL_AudioCVT cvt;
  if (spec.freq > 0 && channels >= 1 &&
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) >= 0) {
    // SDL_ConvertAudio works in place and needs len * len_mult bytes. The cap is checked against
    // that size before anything is allocated.
    const std::size_t need = static_cast<std::size_t>(length) * std::max(cvt.len_mult, 1);
    if (length > 0 && data && need / 2 <= kMaxSamples) {
      std::vector<uint8_t> work(need);
      std::memcpy(work.data(), data, length);
      cvt.buf = work.data();
      cvt.len = static_cast<int>(length);
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        const std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
        Pcm pcm;
        pcm.rate = spec.freq;
        pcm.channels = channels;
        // A trailing partial frame is dropped: 10 stereo bytes give 5 samples, which is 2 frames,
        // so 4 samples are kept.
        pcm.samples.resize(outBytes / 2 / channels * channels);
        // An empty vector's data() may be null, which memcpy must not get even for 0 bytes.
        if (!pcm.samples.empty()) std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * 2);
        result = std::move(pcm);
      }
    }
  }
  SDL_FreeWAV(data);
  return result;
}

bool StartsWith(const std::vector<uint8_t>& b, const char* magic, std::size_t at = 0) {
  const std::size_t n = std::strlen(magic);
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::optional<Pcm> DecodeSound(const std::vector<uint8_t>& bytes) {
  // SDL_RWFromConstMem takes an int size, so larger buffers cannot be passed on.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  if (StartsWith(bytes, "OggS")) return DecodeOgg(bytes);
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8)) return DecodeWav(bytes);
  const bool mpegSync = bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
  if (StartsWith(bytes, "ID3") || mpegSync) return DecodeMp3(bytes);
  return std::nullopt;
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  std::vector<uint8_t> out;
  // The header is 44 bytes; the RIFF size counts everything after its own field, which is the 36
  // header bytes after it plus the data.
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  const uint32_t blockAlign = static_cast<uint32_t>(pcm.channels) * 2;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(pcm.channels), 2);
  PutLe(out, static_cast<uint32_t>(pcm.rate), 4);
  // Byte rate is rate times bytes per frame: 44100 Hz stereo gives blockAlign 4 and 176400.
  PutLe(out, static_cast<uint32_t>(pcm.rate) * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  // The cast to uint16_t keeps the two's-complement bits for PutLe.
  for (const int16_t s : pcm.samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

std::vector<uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality) {
  std::vector<uint8_t> out;
  // An empty result marks a Pcm that cannot be encoded, or an encoder setup that failed.
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial keeps the files we generate the same from run to run.
  ogg_stream_init(&os, 0x4B4F5255);
  ogg_page og;
  ogg_packet op;
  auto writePage = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  {
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    // The three header packets are flushed onto pages of their own, so that the audio begins on a
    // new page.
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);
  }
  const int64_t frames = pcm.Frames();
  int64_t done = 0;
  bool eos = false;
  while (!eos) {
    // Frames are fed in passes of at most 1024: 2500 frames go as 1024, 1024 and 452, then a pass
    // of 0 that marks the end of the input.
    const int chunk = static_cast<int>(std::min<int64_t>(1024, frames - done));
    if (chunk <= 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, chunk);
      for (int i = 0; i < chunk; ++i) {
        for (int c = 0; c < pcm.channels; ++c) {
          // Samples are interleaved by frame. Vorbis takes floats per channel, scaled so that
          // -32768 maps to -1.0.
          buffer[c][i] = pcm.samples[static_cast<std::size_t>((done + i) * pcm.channels + c)] / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&vd, chunk);
      done += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // After the end-of-input pass has drained every block, any partial page is flushed, and the
    // loop stops even if no page carried the end-of-stream flag.
    if (chunk <= 0) {
      while (ogg_stream_flush(&os, &og) != 0) writePage(og);
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  // The block and dsp states refer to `vi`, so `vi` is cleared last.
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace koru::platform
