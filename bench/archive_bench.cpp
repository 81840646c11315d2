// Decoding speed of the engine's pictures and kit-format entries against the
// libraries a game would otherwise use: a 1280 x 720 picture as a packed
// picture and as PNG (libpng), and one entry unpacked by the kit-format
// unpacker and by zlib's inflate. The *Ratio benchmarks time both sides in
// one run and report how many times slower the library is.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"
#include "resources/packed_picture.h"
#include "resources/packed_picture_encoder.h"

namespace {

using namespace koru;
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A picture with what backgrounds and sprites hold: soft gradients, flat
// shapes with hard and soft edges, a textured area and transparent margins.
Bytes MakePicture() {
  Bytes px(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::mt19937 rng(1234);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = px.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
      double r = 90 + 80 * std::sin(x / 300.0) + y / 8.0;
      double g = 120 + 60 * std::cos(y / 200.0);
      double b = 160 + x / 16.0 - y / 10.0;
      const double d = std::hypot(x - 640.0, y - 380.0);
      if (d < 220) {  // a disc with a soft rim
        const double t = std::clamp((220 - d) / 6.0, 0.0, 1.0);
        r = r * (1 - t) + 240 * t;
        g = g * (1 - t) + 200 * t;
        b = b * (1 - t) + 150 * t;
      }
      if (x > 100 && x < 420 && y > 420 && y < 680) {  // a textured panel
        r = 60 + static_cast<int>(rng() % 24);
        g = 50 + static_cast<int>(rng() % 24);
        b = 40;
      }
      if ((x / 40 + y / 40) % 7 == 0 && y < 200) r = g = b = 250;  // flat blocks
      p[0] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
      p[3] = (x < 80 || x >= kWidth - 80) ? 0 : 255;
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
  }
  return px;
}

const Bytes& Picture() {
  static const Bytes px = MakePicture();
  return px;
}

const Bytes& PackedEntry() {
  static const Bytes entry = resources::EncodePackedPicture(Picture(), kWidth, kHeight);
  return entry;
}

const Bytes& PngFile() {
  static const Bytes png = platform::EncodePngBytes(Picture(), kWidth, kHeight);
  return png;
}

void DecodePacked() {
  const int h = resources::DecodePackedPictureBytes(PackedEntry());
  if (h == -1) std::abort();
  platform::KitDeleteSoftImage(h);
}

void DecodePng() {
  const int h = platform::KitLoadSoftImageFromMemory(PngFile());
  if (h == -1) std::abort();
  platform::KitDeleteSoftImage(h);
}

void BM_PictureDecodePacked(benchmark::State& state) {
  PackedEntry();  // encode outside the timing
  for (auto _ : state) DecodePacked();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Picture().size()));
  state.counters["stored_bytes"] = static_cast<double>(PackedEntry().size());
}
BENCHMARK(BM_PictureDecodePacked)->Unit(benchmark::kMillisecond);

void BM_PictureDecodePng(benchmark::State& state) {
  PngFile();
  for (auto _ : state) DecodePng();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Picture().size()));
  state.counters["stored_bytes"] = static_cast<double>(PngFile().size());
}
BENCHMARK(BM_PictureDecodePng)->Unit(benchmark::kMillisecond);

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Goal: PNG takes at least twice as long as the packed picture.
void BM_PictureRatioPngOverPacked(benchmark::State& state) {
  double packed = 0;
  double png = 0;
  PackedEntry();
  PngFile();
  for (auto _ : state) {
    packed += Seconds(DecodePacked);
    png += Seconds(DecodePng);
  }
  state.counters["png_over_packed"] = png / packed;
}
BENCHMARK(BM_PictureRatioPngOverPacked)->Unit(benchmark::kMillisecond)->Iterations(20);

// An entry as kit-format archives hold them: script-like text and picture rows.
const Bytes& EntryData() {
  static const Bytes data = [] {
    Bytes d(Picture().begin(), Picture().begin() + Picture().size() / 2);
    std::mt19937 rng(9);
    const char* words[] = {"ALICE ", "looks ", "at ", "the ", "sea. ", "\r\n", "Voice ", "0042 "};
    while (d.size() < 3u << 20) {
      const char* w = words[rng() % 8];
      d.insert(d.end(), w, w + std::strlen(w));
    }
    return d;
  }();
  return data;
}

const Bytes& KitPacked() {
  static const Bytes packed = resources::PackArchiveData(EntryData());
  return packed;
}

const Bytes& ZlibPacked() {
  static const Bytes packed = [] {
    uLongf size = compressBound(static_cast<uLong>(EntryData().size()));
    Bytes out(size);
    compress2(out.data(), &size, EntryData().data(), static_cast<uLong>(EntryData().size()), 6);
    out.resize(size);
    return out;
  }();
  return packed;
}

void KitUnpack(Bytes& out) {
  if (resources::UnpackArchiveData(KitPacked(), out) != static_cast<int64_t>(out.size())) std::abort();
}

void ZlibInflate(Bytes& out) {
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, ZlibPacked().data(), static_cast<uLong>(ZlibPacked().size())) != Z_OK) {
    std::abort();
  }
}

void BM_EntryUnpackKit(benchmark::State& state) {
  Bytes out(EntryData().size());
  KitPacked();
  for (auto _ : state) KitUnpack(out);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
  state.counters["stored_bytes"] = static_cast<double>(KitPacked().size());
}
BENCHMARK(BM_EntryUnpackKit)->Unit(benchmark::kMillisecond);

void BM_EntryInflateZlib(benchmark::State& state) {
  Bytes out(EntryData().size());
  ZlibPacked();
  for (auto _ : state) ZlibInflate(out);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
  state.counters["stored_bytes"] = static_cast<double>(ZlibPacked().size());
}
BENCHMARK(BM_EntryInflateZlib)->Unit(benchmark::kMillisecond);

// Time per output byte of zlib over that of the kit-format unpacker (same bytes out).
void BM_EntryRatioZlibOverKit(benchmark::State& state) {
  Bytes out(EntryData().size());
  double kit = 0;
  double zlib = 0;
  for (auto _ : state) {
    kit += Seconds([&] { KitUnpack(out); });
    zlib += Seconds([&] { ZlibInflate(out); });
  }
  state.counters["zlib_over_kit"] = zlib / kit;
}
BENCHMARK(BM_EntryRatioZlibOverKit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
