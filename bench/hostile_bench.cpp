// Inputs built to be slow: a kit-format archive with a million entries in one
// folder (each lookup must stay far below a frame), and incompressible data
// for the kit packer (its match search must stay linear).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"

namespace {

using namespace koru::resources;

constexpr int kEntries = 1000000;

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "V%07d.OGG", i);
  return name;
}

const ArchiveContext& MillionEntryArchive() {
  static const ArchiveContext context = [] {
    std::vector<KitArchiveFile> files;
    files.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) files.push_back({EntryName(i), {}, 0});
    std::string error;
    const std::optional<std::vector<uint8_t>> archive = BuildKitArchive(files, {6, false, false, 932}, &error);
    if (!archive) std::abort();
    const int fd = ::memfd_create("kit", MFD_CLOEXEC);
    if (::write(fd, archive->data(), archive->size()) != static_cast<ssize_t>(archive->size())) std::abort();
    std::optional<ArchiveContext> c = OpenArchiveFd(fd);
    if (!c) std::abort();
    return std::move(*c);
  }();
  return context;
}

// state.range(0) 1: through the name index; 0: a scan of the folder, as a
// folder outside the index (only a damaged table has one) is searched.
void BM_KitLookupAmongAMillionEntries(benchmark::State& state) {
  ArchiveContext scanned;
  if (state.range(0) == 0) {
    scanned = MillionEntryArchive();
    scanned.nameIndex.clear();
    scanned.indexedDirectories.clear();
  }
  const ArchiveContext& c = state.range(0) == 0 ? scanned : MillionEntryArchive();
  std::mt19937 rng(3);
  std::vector<std::string> names;
  for (int i = 0; i < 1024; ++i) names.push_back(EntryName(static_cast<int>(rng() % kEntries)));
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindArchiveFile(c, names[at++ % names.size()]));
  }
}
BENCHMARK(BM_KitLookupAmongAMillionEntries)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitLookupAmongAMillionEntries)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_KitOpenAMillionEntries(benchmark::State& state) {
  const ArchiveContext& c = MillionEntryArchive();
  for (auto _ : state) {
    const int fd = ::dup(c.fd);
    std::optional<ArchiveContext> again = OpenArchiveFd(fd);
    benchmark::DoNotOptimize(again);
    if (again) CloseArchiveFile(*again);
  }
}
BENCHMARK(BM_KitOpenAMillionEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KitPackIncompressible(benchmark::State& state) {
  std::vector<uint8_t> noise(static_cast<std::size_t>(state.range(0)) << 20);
  std::mt19937 rng(7);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  for (auto _ : state) benchmark::DoNotOptimize(PackArchiveData(noise));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(noise.size()));
}
BENCHMARK(BM_KitPackIncompressible)->Arg(2)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
