// Decoders behind the kit's sound loader: Ogg Vorbis (libvorbisfile), MP3
// (libmpg123) and WAV (SDL's reader), chosen by the file's first bytes, and the
// writers of our own test and sample sounds (WAV, and Ogg through libvorbisenc).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer.h"

namespace koru::platform {

// Decodes a whole sound file held in memory to 16-bit PCM of one or two
// channels (more channels keep the first two). nullopt for data no decoder takes.
std::optional<Pcm> DecodeSound(const std::vector<uint8_t>& bytes);

// A 16-bit PCM WAV file.
std::vector<uint8_t> EncodeWav(const Pcm& pcm);
// An Ogg Vorbis file at the given VBR quality (-0.1 .. 1.0); empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality = 0.4f);

}  // namespace koru::platform
