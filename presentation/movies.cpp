/*
 * Serves the ANIM command's two forms: a movie file opened as a graph, and a sequence of numbered
 * JPG frames. StartAnimFrames needs gFrameAnim.fps set first. It probes the frames' digit width
 * with FrameNumberDigits, loads frame 1 through AnimFramePath, plays the sound effect of the same
 * name and records the start time. After that, the compositor advances the frames through the
 * shared gFrameAnim.
 */
#include "presentation/movies.h"

#include <algorithm>
#include <cstdio>

#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "platform/kit_movie.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "sound/channels.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

namespace SettingSlot = state::SettingSlot;

// " がない"
constexpr char kMsgMissing[] = "\x20\x82\xaa\x82\xc8\x82\xa2";

constexpr int kMaxDigits = 5;

}  // namespace

std::string AnimFramePath(const std::string& name, int number, int digits) {
  char buffer[16];
  // The width is clamped to 1-5, and a longer number prints whole: OP, 7, 3 gives
  // kr_jpg\OP007.JPG.
  std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(digits, 1, kMaxDigits), number);
  return "kr_jpg\\" + name + buffer + ".JPG";
}

int FrameNumberDigits(const std::string& name) {
  int probe = 1;
  // Each width d is tested with frame 10^(d-1), the smallest number that fills d digits without
  // padding; the probe graph is deleted and only the width is kept.
  for (int digits = 1; digits <= kMaxDigits; ++digits, probe *= 10) {
    const int graph = platform::KitLoadGraph(AnimFramePath(name, probe, digits), 0);
    if (graph < 0) continue;
    platform::KitDeleteGraph(graph);
    return digits;
  }
  return 0;
}

std::string MissingAnimText(const std::string& name) { return "ANIM:" + name + kMsgMissing; }

int32_t MovieVolumeFor(int32_t master, int32_t effect) {
  // Settings read from a save may hold anything; past 255 the product would leave the 0-31 scale.
  const int32_t v = std::clamp(master, 0, 255) * std::clamp(effect, 0, 255) / 2048;
  // With both at 255, 65025 / 2048 = 31, so the volume is 6280 + 3720 = 10000; a product under
  // 2048 gives 0, which is silence rather than 6280.
  return v == 0 ? 0 : 6280 + 120 * v;
}

int OpenMovieFile(const std::string& name) {
  if (name.empty()) return -1;
  std::string path = platform::SjisToUpper(name);
  if (path.find('.') == std::string::npos) path += ".MPG";
  int graph = platform::KitLoadGraph(path, 0);
  if (graph < 0) graph = platform::KitLoadGraph("kr_anim\\" + path, 0);
  gMovieVolume = MovieVolumeFor(state::gVarBankG[SettingSlot::Volumes], state::gVarBankG[SettingSlot::Volumes + 3]);
  platform::KitSetGraphMovieVolume(gMovieVolume, graph);
  return graph;
}

bool StartAnimFrames(const std::string& name) {
  if (name.empty()) return false;
  std::string base = platform::SjisToUpper(name);
  // Only the first .MPG is cut, so op.mpg becomes OP.
  if (const auto at = base.find(".MPG"); at != std::string::npos) base.erase(at, 4);
  gFrameAnimName = base;
  // An fps of 0 means no rate was set, and the sequence does not start.
  if (base.empty() || gFrameAnim.fps == 0) {
    gFrameAnim.fps = 0;
    return false;
  }
  const int digits = FrameNumberDigits(base);
  if (digits == 0) {
    state::ReportScriptError(state::kErrorPlay, MissingAnimText(name));
    gFrameAnim.fps = 0;
    return false;
  }
  gFrameAnim.digits = digits;
  platform::KitReleaseGraph(gFrameAnim.graph);
  gFrameAnim.graph = platform::KitLoadGraph(AnimFramePath(base, 1, digits), 0);
  if (gFrameAnim.graph < 0) {
    gFrameAnim.fps = 0;
    return false;
  }
  sound::PlaySoundEffect(gFrameAnimName);
  state::gBlockingEffect = state::kEffectEffect;
  gFrameAnim.startTime = static_cast<int32_t>(platform::KitGetMilliseconds());
  gFrameAnim.frame = 0;
  return true;
}

}  // namespace koru::presentation
