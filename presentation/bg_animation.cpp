#include "presentation/bg_animation.h"

#include <algorithm>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/frame_runner.h"
#include "presentation/movies.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/seen_pictures.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

constexpr int kMaxScrollSpeed = 5;

int32_t& BgState() { return state::gVarBankS[state::SysSlot::BgState]; }

int LoadFrame(int number) { return platform::KitLoadGraph(AnimFramePath(gBgAnimName, number, gBgAnim.digits), 0); }

// Where the scroll starts, how far it goes and which way, for a w x h picture
// on the W x H screen; false for a direction that is none of the four.
struct ScrollPath {
  int startX = 0, startY = 0;
  int distance = 0;
  int stepX = 0, stepY = 0;  // -1, 0 or 1: the way the picture moves
  int endX = 0, endY = 0;    // the end view's corner in the picture
};

bool PathFor(int direction, int w, int h, ScrollPath& p) {
  const int W = state::gScreenWidth, H = state::gScreenHeight;
  switch (direction) {
    case 0: p = {0, H - h, h - H, 0, 1, 0, 0}; return true;
    case 1: p = {W - w, 0, w - W, 1, 0, 0, 0}; return true;
    case 2: p = {0, 0, h - H, 0, -1, 0, h - H}; return true;
    case 3: p = {0, 0, w - W, -1, 0, w - W, 0}; return true;
    default: return false;
  }
}

// The screen-size view of the picture at the scroll's end becomes the
// background graph, and the background the view of that picture, named, so
// that a rebuild and a load show it again. Past the picture's edges (a picture
// smaller than the screen) the view is black.
void ShowEndView(const std::string& name, int picture, const ScrollPath& p) {
  const int view = platform::KitCreateSoftImageNoAlpha(state::gScreenWidth, state::gScreenHeight);
  if (view < 0) return;
  platform::KitFillSoftImage(view, 0, 0, 0, 255);
  CopySoftImageRect(view, 0, 0, p.endY + state::gScreenHeight, p.endX + state::gScreenWidth, p.endY, p.endX, picture);
  ReplaceGraph(gBgGraph, view);
  platform::KitDeleteSoftImage(view);
  ShowBackgroundView(name, picture, p.endX, p.endY);
}

// One frame of the scroll: the picture at (x, y) of the game screen, only
// what falls on the screen (the letterbox bars stay black).
void DrawScrollFrame(int graph, int w, int h, int x, int y) {
  platform::KitClearScreen();
  platform::KitSetBlendMode(1, 255);
  const int left = std::max(0, -x), top = std::max(0, -y);
  const int right = std::min(w, state::gScreenWidth - x), bottom = std::min(h, state::gScreenHeight - y);
  platform::KitDrawGraphPart(state::gDrawOriginX + x + left, state::gDrawOriginY + y + top, left, top, right - left,
                             bottom - top, graph, 0, 0);
  platform::KitPresentScreen();
}

}  // namespace

void StopBgFrameAnimation() {
  platform::KitReleaseGraph(gBgAnim.graph);
  BgState() = 0;
  gBgAnimName.clear();
}

void StartBgFrameAnimation(const std::string& name) {
  if (name.empty()) {
    StopBgFrameAnimation();
    return;
  }
  const int digits = FrameNumberDigits(name);
  if (digits == 0) {
    state::ReportScriptError(state::kErrorPlay, MissingAnimText(name));
    return;
  }
  const int first = platform::KitLoadGraph(AnimFramePath(name, 1, digits), 0);
  if (first < 0) return;
  platform::KitReleaseGraph(gBgAnim.graph);
  gBgAnim.graph = first;
  gBgAnim.digits = digits;
  gBgAnim.frame = 0;
  gBgAnim.startTime = state::gFrameStartTime;
  gBgAnimName = name;
  BgState() = 5;
}

void StepBgFrameAnimation() {
  const int32_t frame = platform::MillisecondsSince(gBgAnim.startTime) / kBgAnimFrameMs;
  if (frame == gBgAnim.frame) return;
  gBgAnim.frame = frame;
  platform::KitReleaseGraph(gBgAnim.graph);
  gBgAnim.graph = LoadFrame(frame + 1);
  if (gBgAnim.graph >= 0) return;
  // Past the last frame (or a frame missing): from the first again.
  gBgAnim.startTime = static_cast<int32_t>(platform::KitGetMilliseconds());
  gBgAnim.frame = 0;
  gBgAnim.graph = LoadFrame(1);
}

void ScrollPicture(const std::string& name, int direction, int speed, void (*panning)(bool)) {
  state::MarkCgSeen(name);
  int w = 0, h = 0;
  const int soft = LoadPictureCached(name, &w, &h);
  if (soft == -1) return;
  ScrollPath path;
  if (!PathFor(direction, w, h, path)) return;
  ShowEndView(name, soft, path);
  if (path.distance <= 0) return;
  const int picture = platform::KitCreateGraphFromSoftImage(soft);
  panning(true);
  const int step = 1 << std::clamp(speed, 0, kMaxScrollSpeed);
  for (int s = 0; s < path.distance; s += step) {
    const int32_t passStart = static_cast<int32_t>(platform::KitGetMilliseconds());
    if (!PumpMessagesAndSound() || platform::KitGetMouseButtons() != 0) break;
    DrawScrollFrame(picture, w, h, path.startX + path.stepX * s, path.startY + path.stepY * s);
    WaitOutRefresh(passStart);
  }
  platform::KitDeleteGraph(picture);
  panning(false);
}

}  // namespace koru::presentation
