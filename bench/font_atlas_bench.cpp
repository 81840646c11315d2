// Building the glyph atlas on one thread against FreeType rendering the same
// glyphs bare (load and render, nothing else, on one thread), both timed in the
// same run. The "ratio" counter is atlas time over bare time (target_max 1.3);
// the atlas file is written later, after the first frame, and is not timed.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/font_face.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/font_atlas.h"

namespace {

using namespace koru;
using Clock = std::chrono::steady_clock;

void UseFont(int size) {
  presentation::gFontName = platform::Utf8ToSjis("ＭＳ ゴシック").value();
  presentation::gFontSize = size;
  presentation::gFontBold = 0;
  presentation::gFontPrimitive = 0;
  presentation::SetGlyphCellSize();
}

// Renders every glyph the atlas draws with FreeType alone; answers seconds.
double BareFreeType(int size) {
  const auto start = Clock::now();
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  FT_New_Face(lib, platform::FindFontFile(presentation::gFontName, false).path.c_str(), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>((size * 96 + 36) / 72));
  long ink = 0;
  for (int code = 0; code < 0x10000; ++code) {
    if (!presentation::IsDrawnAtlasCode(code)) continue;
    const char32_t cp = platform::SjisCodeToCodePoint(static_cast<uint16_t>(code));
    if (cp && FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) ink += face->glyph->bitmap.rows;
  }
  benchmark::DoNotOptimize(ink);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double AtlasBuild() {
  const auto start = Clock::now();
  presentation::BuildFontAtlas();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FontAtlasVsBareFreeType(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const auto oldDir = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / ("koru_atlas_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  platform::SetSettingsFolderForTests(dir.string());
  UseFont(size);
  const int threads = presentation::gFontAtlasThreads;
  presentation::gFontAtlasThreads = 1;
  // Built once per run outside the timing: the code table, and the atlas memory
  // (whose first touch the machine's paging, not the rendering, decides).
  platform::SjisCodeToCodePoint(0x8140);
  AtlasBuild();
  double bare = 0, atlas = 0;
  for (auto _ : state) {
    const double b = BareFreeType(size);
    const double a = AtlasBuild();
    bare += b;
    atlas += a;
    state.SetIterationTime(a);
  }
  state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
  state.counters["atlas_ms"] = atlas * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = atlas / bare;
  state.counters["ratio_target_max"] = 1.3;
  presentation::gFontAtlasThreads = threads;
  platform::SetSettingsFolderForTests("");
  std::filesystem::current_path(oldDir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FontAtlasVsBareFreeType)->Arg(24)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
