#include "presentation/transitions.h"

#include <algorithm>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/frame_runner.h"
#include "presentation/picture_cache.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// Transition types with a frame step.
bool IsFade(int type) { return type >= 1 && type <= 3; }
bool IsRuleWipe(int type) { return type >= 5 && type <= 10; }
bool IsMaskWipe(int type) { return type == 15 || type == 16 || (type >= 19 && type <= 24); }
bool IsStrip(int type) { return type >= 11 && type <= 14; }
bool IsIris(int type) { return type == 17 || type == 18; }

// The generated mask of each mask wipe.
int MaskOfType(int type) {
  switch (type) {
    case 15: return 0;
    case 16: return 1;
    case 19: return 2;
    case 20: return 3;
    case 21: return 5;
    case 22: return 8;
    case 23: return 9;
    case 24: return 7;
    default: return -1;
  }
}

// A new game-screen-size graph holding the screen as last composed.
int CaptureOldScreen(bool retry) {
  const int x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  const int w = state::gScreenWidth, h = state::gScreenHeight;
  int graph = platform::KitCreateGraph(w, h, 0);
  if (platform::KitCopyScreenToGraph(x0, y0, x0 + w, y0 + h, graph, 1) != 0 && retry) {
    platform::KitDeleteGraph(graph);
    graph = platform::KitCreateGraph(w, h, 0);
    platform::KitCopyScreenToGraph(x0, y0, x0 + w, y0 + h, graph, 1);
  }
  return graph;
}

void ReplaceOldScreen(bool retry) {
  platform::KitDeleteGraph(gTransitionOldScreen);
  gTransitionOldScreen = CaptureOldScreen(retry);
}

// Scripts may store any value in the switch; every non-zero one asks for the
// effect kind of blocking.
void SetBlocking() {
  state::gBlockingEffect =
      gVarBankS[SysSlot::FullEffectsWhenSkipping] != 0 ? state::kEffectEffect : state::kEffectTransition;
}

// The rule wipe speed selector; a value outside 0..4 runs at the default 0.
int WipeSpeed() {
  const int s = gVarBankS[SysSlot::RuleWipeSpeed];
  return s >= 0 && s <= 4 ? s : 0;
}

// Counts p down by `step`; true when it went below 0 (p is then 0).
bool CountDown(int32_t& p, int step) {
  p -= step;
  if (p >= 0) return false;
  p = 0;
  return true;
}

void DrawOldPart(int x, int y, int srcX, int srcY, int w, int h) {
  platform::KitDrawGraphPart(state::gDrawOriginX + x, state::gDrawOriginY + y, srcX, srcY, w, h, gTransitionOldScreen,
                             0, 0);
}

// Strip wipes; true when the wipe is over (its last draw is made). Columns
// are 32 pixels, rows 24; each strip of the old screen narrows from one side,
// the first strips first. Rows too end by the screen's width.
bool DrawStrips(int type, int v) {
  const int w = state::gScreenWidth, h = state::gScreenHeight;
  const bool columns = type == 11 || type == 13;
  const bool fromStart = type == 11 || type == 12;
  const int size = columns ? 32 : 24;
  const int extent = columns ? w : h;
  bool end = false;
  if (v > w / size + size) {
    end = true;
    v = w / size + size - 1;
  }
  for (int k = 0; k < extent / size; ++k) {
    const int n = std::min(size - v + k, size);
    const int at = fromStart ? size * k : extent - n - size * k;
    if (columns) {
      DrawOldPart(at, 0, at, 0, n, h);
    } else {
      DrawOldPart(0, at, 0, at, w, n);
    }
  }
  return end;
}

// The midpoint walk of a circle of radius r about the screen centre: for each
// row it meets, `row` (row, half width m) draws that row's strips.
template <typename Row>
void WalkCircle(int r, Row row) {
  const int cx = state::gScreenWidth / 2, cy = state::gScreenHeight / 2;
  int x = 0, y = r, d = r;
  while (x <= y) {
    if (x <= cy) {
      const int m = std::min(y, cx);
      row(cy - x, m);
      row(cy + x, m);
    }
    if (y <= cy) {
      const int m = std::min(x, cx);
      row(cy - y, m);
      row(cy + y, m);
    }
    d -= 2 * x - 1;
    if (d < 0) {
      d += 2 * (y - 1);
      --y;
    }
    ++x;
  }
}

// Iris wipes; true when over. Opening keeps the old screen outside the
// circle, closing inside it.
bool DrawIris(int type, int p, int factor) {
  const int w = state::gScreenWidth, h = state::gScreenHeight;
  const int cx = w / 2, cy = h / 2;
  if (type == 17) {
    const int r = p * factor;
    if (r > w * 3 / 5) return true;
    if (cy - r > 0) {
      DrawOldPart(0, 0, 0, 0, w, cy - r);
      DrawOldPart(0, h + r - cy, 0, h + r - cy, w, cy - r);
    }
    WalkCircle(r, [&](int rowY, int m) {
      DrawOldPart(0, rowY, 0, rowY, cx - m, 1);
      DrawOldPart(w - (cx - m), rowY, w - (cx - m), rowY, cx - m, 1);
    });
    return false;
  }
  const int r = w * 3 / 5 - p * factor;
  if (r < 0) return true;
  WalkCircle(r, [&](int rowY, int m) { DrawOldPart(cx - m, rowY, cx - m, rowY, 2 * m, 1); });
  return false;
}

}  // namespace

void StartTransition(int number) {
  if (number == 4) {
    state::gForcedSteps = 0;
    state::gYieldRequest = 1;
    return;
  }
  if (number == 0) {
    state::gYieldRequest = 0;
    state::gForcedSteps = 1;
    return;
  }
  // A number no frame step handles would never end: the change shows at once.
  const bool known = IsFade(number) || IsRuleWipe(number) || IsStrip(number) || IsMaskWipe(number) ||
                     IsIris(number) || (number >= 128 && number <= 255);
  if (!known) return;
  const bool fullEffects = gVarBankS[SysSlot::FullEffectsWhenSkipping] != 0;
  if (!fullEffects && (state::gSkipActive != 0 || gVarBankG[state::SettingSlot::FastEffects] != 0)) return;

  gVarBankS[SysSlot::TransitionCut] = 0;
  ReplaceOldScreen(true);
  state::gForcedSteps = 0;
  state::gYieldRequest = 1;

  gTransition.type = number;
  gTransition.progress = IsStrip(number) || IsIris(number) ? 0 : 255;
  if (IsMaskWipe(number)) {
    MakeTransitionMask(MaskOfType(number));
    platform::KitDeleteGraph(gMaskGraph);
    gMaskGraph = platform::KitCreateRuleGraph(gMaskSoftImage);
  }
  if (number > 127) {
    gTransition.duration = number * 100 - 12700;
    gTransition.type = 127;
    gTransition.progress = gTransition.duration;
  }
  SetBlocking();
}

void SetMaskPicture(const std::string& name) {
  platform::KitDeleteGraph(gRuleGraph);
  platform::KitDeleteSoftImage(gRuleSoftImage);
  gRuleGraph = gRuleSoftImage = -1;
  gMaskPictureName = name;
  if (name.empty()) return;
  gRuleSoftImage = gPictureLoader(name);
  gRuleGraph = platform::KitCreateRuleGraph(gRuleSoftImage);
}

void StartMaskPictureTransition(int duration, const std::string& name) {
  SetMaskPicture(name);
  ReplaceOldScreen(false);
  gTransition.type = 126;
  gTransition.progress = duration;
  gTransition.duration = duration;
  SetBlocking();
}

void WaitTransitionEnd() {
  while (state::gBlockingEffect != state::kEffectNone) {
    if (RunFrameWithoutInput()) continue;
    // The window closed: the program ends, and the transition with it.
    EndTransition();
    return;
  }
}

void EndTransition() {
  gTransition.type = 0;
  state::gBlockingEffect = state::kEffectNone;
  platform::KitDeleteGraph(gTransitionOldScreen);
  gTransitionOldScreen = -1;
  gVarBankS[SysSlot::RuleWipeSpeed] = 0;
  platform::KitDeleteSoftImage(gMaskSoftImage);
  platform::KitDeleteGraph(gMaskGraph);
  gMaskSoftImage = gMaskGraph = -1;
}

void StepTransition() {
  Transition& t = gTransition;
  const int x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  const int lag = state::gLagFrames;
  const int old = gTransitionOldScreen;
  const int speed = WipeSpeed();
  bool end = false;

  if (IsFade(t.type)) {
    static constexpr int kStep[] = {32, 16, 4};
    end = CountDown(t.progress, kStep[t.type - 1] * (lag + 1));
    platform::KitSetBlendMode(1, t.progress);
    // A lost old screen ends the fast and slow fades at once.
    if (platform::KitDrawGraph(x0, y0, old, 0) == -1 && t.type != 2) end = true;
  } else if (IsRuleWipe(t.type)) {
    static constexpr int kStep[] = {16, 8, 4, 16, 8, 4};
    int step = kStep[t.type - 5] * (lag + 1);
    if (t.type == 10) {
      step += 4 * lag;
      state::gLagFrames = 0;
    }
    end = CountDown(t.progress, step);
    platform::KitDrawGraphWithRule(x0, y0, old, 0, gRuleGraph, 255 - t.progress, t.type <= 7 ? 64 : 1);
  } else if (IsMaskWipe(t.type)) {
    static constexpr int kStep[] = {8, 16, 4, 2, 1};
    end = CountDown(t.progress, kStep[speed] * (lag + 1));
    platform::KitDrawGraphWithRule(x0, y0, old, 0, gMaskGraph, 255 - t.progress, 64);
  } else if (IsStrip(t.type)) {
    t.progress += lag + 1;
    const int p = t.progress;
    const int v[] = {p, 3 * p, p / 2, p / 3, p / 4};
    end = DrawStrips(t.type, v[speed]);
  } else if (IsIris(t.type)) {
    static constexpr int kFactor[] = {20, 40, 10, 5, 3};
    t.progress += lag + 1;
    end = DrawIris(t.type, t.progress, kFactor[speed]);
  } else if ((t.type == 126 || t.type == 127) && t.duration > 0) {
    if (t.progress > 0) t.progress -= 17;
    if (t.progress <= 0) {
      t.progress = 0;
      end = true;
    }
    const int level = static_cast<int>(int64_t{t.progress} * 255 / t.duration);
    if (t.type == 126) {
      platform::KitDrawGraphWithRule(x0, y0, old, 0, gRuleGraph, 255 - level, 64);
    } else {
      platform::KitSetBlendMode(1, level);
      platform::KitDrawGraph(x0, y0, old, 0);
    }
  } else {
    // A timed wipe of no length, or a type no step handles: over at once.
    end = true;
  }
  if (end) EndTransition();
}

}  // namespace koru::presentation
