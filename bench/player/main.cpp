// The engine's own entry on the headless kit, for the benchmarks that time or
// weigh a whole process. Run in a game's data folder:
//
//   koru_bench_player bare          returns at once: the process's bare launch
//   koru_bench_player first-frame   ends the process as the first frame is presented
//   koru_bench_player play N        plays: answers every click wait once its page
//                                   is shown whole, and closes the window when the
//                                   game stops, when it opens a screen that waits
//                                   for a choice (choices, click maps, the duel, the
//                                   gallery, the selection tree), or after N presents
//
//   koru_bench_player pictures FILE N K
//                                   shows the picture file FILE (PNG) N times in
//                                   turn, as the engine shows a picture: decoded
//                                   into a soft image, drawn into a graph, the soft
//                                   image dropped; K graphs shown at a time, the
//                                   oldest dropped as the next comes; then all
//                                   dropped. The allocator is set up as a start sets
//                                   it up first.
//
// "bare" and "play" print the peak of the process's resident memory as
// "peak_rss_kb N" (its own: what the parent that started it held does not count);
// "pictures" prints what the process holds once every picture is dropped as
// "rss_kb N".
// Exit status 0; "play" answers 3 when the game neither stopped nor came to a
// choice, "pictures" 4 when the picture cannot be shown.
// Any of them followed by "allocator-defaults" runs with the allocator as the
// system sets it up: the engine's own setup of it is not made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "platform/backend.h"
#include "platform/kit_graph.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/large_buffers.h"
#include "state/game_state.h"

using namespace koru;
using platform::ScriptedEvent;

namespace {

// Where a player that only clicks through pages can go no further.
bool WaitsForAChoice(int32_t mode) {
  return mode == state::kModeChoice || mode == state::kModeClickMap || mode == state::kModeBattle ||
         mode == state::kModeGallery || mode == state::kModeSelectionTree;
}

// A figure of /proc/self/status printed as `key` N: VmHWM the most this
// process has had resident, VmRSS what it holds now.
void PrintStatus(const char* field, const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) {
      std::printf("%s %ld\n", key, std::strtol(line.c_str() + std::strlen(field), nullptr, 10));
    }
  }
}
void PrintPeakRss() { PrintStatus("VmHWM:", "peak_rss_kb"); }

bool gAllocatorDefaults = false;

int ShowPictures(const char* file, int count, int together) {
  platform::ServeLargeBuffersFromTheHeap();
  std::vector<uint8_t> png;
  {
    std::ifstream in(file, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::deque<int> shown;
  for (int i = 0; i < count; ++i) {
    const int soft = platform::KitLoadSoftImageFromMemory(png);
    const int graph = soft < 0 ? -1 : platform::KitCreateGraphFromSoftImage(soft);
    platform::KitDeleteSoftImage(soft);
    if (graph < 0) return 4;
    shown.push_back(graph);
    if (static_cast<int>(shown.size()) > together) {
      platform::KitDeleteGraph(shown.front());
      shown.pop_front();
    }
  }
  for (const int graph : shown) platform::KitDeleteGraph(graph);
  PrintStatus("VmRSS:", "rss_kb");
  return 0;
}

}  // namespace

// The engine sets the allocator up through mallopt; with "allocator-defaults"
// every setting it asks for is left as the system made it.
extern "C" int __libc_mallopt(int param, int value) noexcept;
extern "C" int mallopt(int param, int value) noexcept {
  return gAllocatorDefaults ? 1 : __libc_mallopt(param, value);
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  gAllocatorDefaults = std::string(argv[argc - 1]) == "allocator-defaults";
  if (mode == "bare") {
    PrintPeakRss();
    return 0;
  }
  if (mode == "pictures") {
    if (argc < 5) return 2;
    return ShowPictures(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  platform::HeadlessBackend& backend = platform::UseHeadlessBackend();
  if (mode == "first-frame") {
    backend.SetPresentHook([](uint32_t) { std::_Exit(0); });
    return core::RunProgram();
  }
  if (mode != "play" || argc < 3) return 2;
  const uint32_t limit = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  bool closed = false, ended = false;
  uint32_t busyUntil = 0;
  backend.SetPresentHook([&](uint32_t presents) {
    if (closed) return;
    if (presents >= limit || state::gGameMode == state::kModeStopped || WaitsForAChoice(state::gGameMode)) {
      ended = presents < limit;
      backend.Queue(ScriptedEvent{presents, ScriptedEvent::Kind::Close, 0, 0});
      closed = true;
      return;
    }
    if (presents < busyUntil || state::gTextState != 0) return;
    if (state::gScriptWait != state::kWaitPageClick && state::gScriptWait != state::kWaitClick) return;
    backend.Queue(ScriptedEvent{presents, ScriptedEvent::Kind::ButtonDown, platform::kMouseLeft, 0});
    backend.Queue(ScriptedEvent{presents + 2, ScriptedEvent::Kind::ButtonUp, platform::kMouseLeft, 0});
    busyUntil = presents + 6;
  });
  core::RunProgram();
  PrintPeakRss();
  return ended ? 0 : 3;
}
