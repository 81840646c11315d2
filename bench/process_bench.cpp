// Whole processes, tried as a user would: the sample game started and played
// headless through the engine's own entry (bench/player), and the make step run
// on a scenario at scale. Each figure is printed next to its target:
//   extra_ms        start to first frame less the same program's bare launch  (target_max 40)
//   rss_mb_*_over_allocator_defaults
//                   resident memory once large pictures shown in turn are dropped,
//                   above the same with the allocator's defaults               (target_max 34)
//   peak_rss_mb     peak resident memory playing the sample at 1280 x 720       (target_max 48)
//   lines_per_s     kru-make --all on 200k lines with 100 defines              (target_min 2M)
// Both sides of a comparison are measured in the same run, alternately, and the
// middle value of several launches is taken: launches on a shared machine vary.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "platform/kit_picture_load.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "state/config_description.h"

namespace {

namespace fs = std::filesystem;
using koru::bench::ChildRun;
using koru::bench::Median;
using koru::bench::RunChild;
using koru::bench::ScratchFolder;

constexpr int kLaunches = 9;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh copy of the built sample game (no atlas file, no saves) in `folder`/data,
// its record rebuilt with the screen size preset given.
bool CopySample(const fs::path& folder, int screenPreset) {
  const fs::path sample = fs::path(KORU_BINARY_DIR) / "sample" / "data";
  if (!fs::exists(sample / "_CONFIG.KRU")) return false;
  fs::copy(sample, folder / "data", fs::copy_options::recursive);
  fs::remove(folder / "data" / "_FONTSET.KRU");
  fs::remove_all(folder / "data" / "save");
  fs::create_directories(folder / "home");
  std::string description = ReadText(fs::path(KORU_SOURCE_DIR) / "sample" / "config.txt");
  const std::string preset = "screenSizePreset = 0";
  const std::size_t at = description.find(preset);
  if (at == std::string::npos) return false;
  description.replace(at, preset.size(), "screenSizePreset = " + std::to_string(screenPreset));
  std::vector<uint8_t> record;
  koru::state::DescriptionError error;
  if (!koru::state::BuildConfigRecord(description, &record, &error)) return false;
  std::ofstream(folder / "data" / "_CONFIG.KRU", std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  return true;
}

ChildRun Player(const fs::path& folder, const std::vector<std::string>& args) {
  return RunChild(KORU_BENCH_PLAYER, args, folder / "data", folder / "home");
}

void BM_StartToFirstFrame(benchmark::State& state) {
  ScratchFolder scratch("start");
  if (!CopySample(scratch.path, 0)) return state.SkipWithError("the sample game is not built");
  for (auto _ : state) {
    // A first start builds the atlas and writes its file after the first frame.
    const ChildRun building = Player(scratch.path, {"first-frame"});
    if (Player(scratch.path, {"play", "400"}).status < 0 || !fs::exists(scratch.path / "data" / "_FONTSET.KRU")) {
      return state.SkipWithError("the player did not run");
    }
    std::vector<double> first, bare, defaults;
    for (int i = 0; i < kLaunches; ++i) {
      first.push_back(Player(scratch.path, {"first-frame"}).seconds * 1000);
      bare.push_back(Player(scratch.path, {"bare"}).seconds * 1000);
      defaults.push_back(Player(scratch.path, {"first-frame", "allocator-defaults"}).seconds * 1000);
    }
    const double f = Median(first), b = Median(bare);
    state.SetIterationTime(f / 1000);
    state.counters["first_frame_ms"] = f;
    state.counters["bare_ms"] = b;
    state.counters["extra_ms"] = f - b;
    state.counters["extra_ms_target_max"] = 40;
    state.counters["first_frame_ms_building_atlas"] = building.seconds * 1000;
    // What the allocator's setup gains the start.
    state.counters["first_frame_ms_allocator_defaults"] = Median(defaults);
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A picture file of `width` x `height` at `path`, PNG as the games' pictures are.
bool WritePicture(const fs::path& path, int width, int height) {
  std::vector<uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    const std::size_t x = i / 4 % static_cast<std::size_t>(width), y = i / 4 / static_cast<std::size_t>(width);
    bgra[i] = static_cast<uint8_t>(x);
    bgra[i + 1] = static_cast<uint8_t>(y);
    bgra[i + 2] = static_cast<uint8_t>(x ^ y);
    bgra[i + 3] = 255;
  }
  const std::vector<uint8_t> png = koru::platform::EncodePngBytes(bgra, width, height);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return !png.empty();
}

// Large pictures come from the heap, which keeps what it has been given for
// the next ones: what a process holds once pictures shown in turn are all
// dropped, with the engine's setup of the allocator and with the allocator's
// defaults (median of three each). Six of 2400 x 2400, one at a time; forty of
// 1280 x 720, twelve at a time.
void BM_ResidentAfterLargePictures(benchmark::State& state) {
  ScratchFolder scratch("pictures");
  fs::create_directories(scratch.path / "home");
  const struct {
    const char* name;
    int width, height, count, together;
  } cases[] = {{"six_2400", 2400, 2400, 6, 1}, {"forty_1280", 1280, 720, 40, 12}};
  for (const auto& c : cases) {
    if (!WritePicture(scratch.path / (std::string(c.name) + ".png"), c.width, c.height)) {
      return state.SkipWithError("the picture could not be made");
    }
  }
  for (auto _ : state) {
    double seconds = 0;
    for (const auto& c : cases) {
      const std::string file = (scratch.path / (std::string(c.name) + ".png")).string();
      const std::vector<std::string> args = {"pictures", file, std::to_string(c.count), std::to_string(c.together)};
      std::vector<std::string> plainArgs = args;
      plainArgs.push_back("allocator-defaults");
      std::vector<double> set, plain;
      for (int i = 0; i < 3; ++i) {
        const ChildRun withSetup = RunChild(KORU_BENCH_PLAYER, args, scratch.path, scratch.path / "home");
        const ChildRun withDefaults = RunChild(KORU_BENCH_PLAYER, plainArgs, scratch.path, scratch.path / "home");
        if (withSetup.status != 0 || withDefaults.status != 0) {
          return state.SkipWithError("the pictures were not shown");
        }
        seconds += withSetup.seconds;
        set.push_back(koru::bench::PrintedNumber(withSetup.output, "rss_kb") / 1024);
        plain.push_back(koru::bench::PrintedNumber(withDefaults.output, "rss_kb") / 1024);
      }
      const std::string name = std::string("rss_mb_") + c.name;
      state.counters[name] = Median(set);
      state.counters[name + "_allocator_defaults"] = Median(plain);
      state.counters[name + "_over_allocator_defaults"] = Median(set) - Median(plain);
      // The room the heap keeps for the next screen, and no more.
      state.counters[name + "_over_allocator_defaults_target_max"] = 34;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_ResidentAfterLargePictures)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakRssPlaying1280x720(benchmark::State& state) {
  ScratchFolder scratch("rss");
  if (!CopySample(scratch.path, 3)) return state.SkipWithError("the sample game is not built");
  for (auto _ : state) {
    const ChildRun building = Player(scratch.path, {"play", "6000"});
    const ChildRun played = Player(scratch.path, {"play", "6000"});
    if (building.status != 0 || played.status != 0) return state.SkipWithError("the sample did not play to its end");
    state.SetIterationTime(played.seconds);
    auto peakMb = [](const ChildRun& r) { return koru::bench::PrintedNumber(r.output, "peak_rss_kb") / 1024; };
    state.counters["peak_rss_mb"] = peakMb(played);
    state.counters["peak_rss_mb_target_max"] = 48;
    state.counters["peak_rss_mb_building_atlas"] = peakMb(building);
    state.counters["bare_rss_mb"] = peakMb(Player(scratch.path, {"bare"}));
  }
}
BENCHMARK(BM_PeakRssPlaying1280x720)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A scenario of 100 scripts of 2,000 lines (the first "_start"), with "_DEF"
// holding `defines` defines: text lines (some naming a speaker by define),
// commands, calculations using defines, comments and labels.
int WriteScenario(const fs::path& folder, int defines) {
  fs::create_directories(folder);
  auto sjis = [](const std::string& utf8) { return koru::platform::Utf8ToSjis(utf8).value_or(utf8); };
  std::string def = "; defines\r\n";
  for (int i = 0; i < defines; ++i) def += "#NAME" + std::to_string(100 + i) + "\t" + sjis("【人物" + std::to_string(i) + "】") + "\r\n";
  std::ofstream(folder / "_DEF.S", std::ios::binary) << def;
  const std::string text = sjis("夜の港に、小さな灯がともっている。祖父がひとりで守ってきた灯だ。");
  int lines = 1;
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int s = 0; s < 100; ++s) {
    std::string body = "; script " + std::to_string(s) + "\r\n";
    for (int l = 1; l < 2000; ++l) {
      const int d = 100 + next(std::max(defines, 1));
      switch (l % 10) {
        case 0: body += "*BG PIC" + std::to_string(next(50)) + ",2\r\n"; break;
        case 1: body += "!V" + std::to_string(next(100)) + "=V3+" + (defines ? "#NAME" + std::to_string(d) : "1") + "\r\n"; break;
        case 2: body += "; " + text + "\r\n"; break;
        case 3: body += (defines ? "#NAME" + std::to_string(d) : sjis("【人物】")) + "\r\n"; break;
        case 5: body += ":L" + std::to_string(l) + "\r\n"; break;
        default: body += text + std::to_string(l) + "\r\n"; break;
      }
    }
    lines += 2000;
    const std::string name = s == 0 ? "_start" : "s" + std::to_string(s);
    std::ofstream(folder / (name + ".S"), std::ios::binary) << body;
  }
  return lines;
}

// The compiler alone on the same sources in this process: no process, no files written.
double CompilerAloneSeconds(const fs::path& folder) {
  koru::script::ResetCompilerRun();
  koru::resources::gSourceScriptNames.Clear();
  koru::resources::gSourceScriptPaths.Clear();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string stem = entry.path().stem().string();
    koru::resources::gSourceScriptNames.Add(koru::platform::SjisToUpper(stem));
    koru::resources::gSourceScriptPaths.Add(entry.path().string());
    names.push_back(stem);
  }
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name : names) koru::script::CompileScriptSource(name);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  koru::script::ResetCompilerRun();
  koru::resources::gSourceScriptNames.Clear();
  koru::resources::gSourceScriptPaths.Clear();
  return seconds;
}

void BM_MakeStepAtScale(benchmark::State& state) {
  ScratchFolder scratch("make");
  const int lines = WriteScenario(scratch.path / "src", 100);
  WriteScenario(scratch.path / "plain", 0);
  fs::create_directories(scratch.path / "home");
  auto make = [&](const char* source) {
    return RunChild(KORU_MAKE_TOOL, {"--all", (scratch.path / source).string()}, scratch.path, scratch.path / "home");
  };
  for (auto _ : state) {
    std::vector<double> wall, cpu, plain, alone;
    for (int i = 0; i < 5; ++i) {
      const ChildRun r = make("src");
      if (r.status != 0) return state.SkipWithError("kru-make failed");
      wall.push_back(r.seconds);
      cpu.push_back(r.cpuSeconds);
      plain.push_back(make("plain").seconds);
      alone.push_back(CompilerAloneSeconds(scratch.path / "src"));
    }
    state.SetIterationTime(Median(wall));
    state.counters["lines"] = lines;
    state.counters["lines_per_s"] = lines / Median(wall);
    state.counters["lines_per_s_target_min"] = 2e6;
    state.counters["lines_per_cpu_s"] = lines / Median(cpu);
    state.counters["lines_per_s_no_defines"] = lines / Median(plain);
    state.counters["compiler_alone_lines_per_s"] = lines / Median(alone);
  }
}
BENCHMARK(BM_MakeStepAtScale)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
