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
// "bare" and "play" print the peak of the process's resident memory as
// "peak_rss_kb N" (its own: what the parent that started it held does not count).
// Exit status 0; "play" answers 3 when the game neither stopped nor came to a choice.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/frame_loop.h"
#include "platform/backend.h"
#include "state/game_state.h"

using namespace koru;
using platform::ScriptedEvent;

namespace {

// Where a player that only clicks through pages can go no further.
bool WaitsForAChoice(int32_t mode) {
  return mode == state::kModeChoice || mode == state::kModeClickMap || mode == state::kModeBattle ||
         mode == state::kModeGallery || mode == state::kModeSelectionTree;
}

// VmHWM of /proc/self/status: the most this process has had resident.
void PrintPeakRss() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::printf("peak_rss_kb %ld\n", std::strtol(line.c_str() + 6, nullptr, 10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "bare") {
    PrintPeakRss();
    return 0;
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
