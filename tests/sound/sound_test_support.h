// Sounds the sound tests make for themselves: tones as PCM, written as WAV or
// Ogg files into a scratch data folder.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/sound_decode.h"

namespace koru::test {

// A tone of `hz` (a second partial at 3 * hz) with a slow swell, so that
// every stretch of it differs from every other.
inline platform::Pcm MakeTone(int rate, int channels, double seconds, double hz = 440.0, double amplitude = 12000.0) {
  platform::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const auto frames = static_cast<int64_t>(seconds * rate);
  pcm.samples.resize(static_cast<std::size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 0.37 * t);
    for (int c = 0; c < channels; ++c) {
      const double f = hz * (c == 0 ? 1.0 : 1.5);
      const double v = amplitude * swell * (0.8 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(2 * M_PI * 3 * f * t));
      pcm.samples[static_cast<std::size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(v));
    }
  }
  return pcm;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh empty folder that becomes the working folder (the data folder) for
// the life of the object.
class ScratchDataFolder {
 public:
  explicit ScratchDataFolder(const std::string& name) {
    old_ = std::filesystem::current_path();
    path_ = std::filesystem::temp_directory_path() / ("koru_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDataFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

}  // namespace koru::test
