#include "presentation/objects.h"

#include <algorithm>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/frame_runner.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

// Fields of an object's record.
constexpr int kState = 0;
constexpr int kX = 1;
constexpr int kY = 2;
constexpr int kOpacity = 3;
constexpr int kStateShown = 2;

bool ValidObject(int slot) { return slot >= 0 && slot < kObjectSlots; }

void Forget(int slot) {
  platform::KitReleaseGraph(gObjectGraphs[static_cast<std::size_t>(slot)]);
  ObjectField(slot, kState) = 0;
  gObjectNames[slot].clear();
}

// The graph of the object's picture, from the picture cache (-1 when it is missing).
void LoadGraph(int slot) {
  int32_t& graph = gObjectGraphs[static_cast<std::size_t>(slot)];
  platform::KitReleaseGraph(graph);
  const int soft = LoadPictureCached(gObjectNames[slot]);
  if (soft >= 0) graph = platform::KitCreateGraphFromSoftImage(soft);
}

void MoveTo(int slot, int64_t x, int64_t y) {
  ObjectField(slot, kX) = static_cast<int32_t>(x);
  ObjectField(slot, kY) = static_cast<int32_t>(y);
}

}  // namespace

int32_t& ObjectField(int slot, int field) {
  return state::gVarBankS[state::SysSlot::ObjSlots + kObjectRecordSize * slot + field];
}

void SetObject(int slot, const std::string& name, int x, int y) {
  if (!ValidObject(slot)) return;
  const int32_t record[] = {kStateShown, x, y, 255, 0, 0, 0};
  for (int field = 0; field < static_cast<int>(std::size(record)); ++field) ObjectField(slot, field) = record[field];
  gObjectNames[slot] = name;
  platform::KitReleaseGraph(gObjectGraphs[static_cast<std::size_t>(slot)]);
  // The empty name would empty the picture cache.
  if (!name.empty()) LoadGraph(slot);
}

void DeleteObject(int slot) {
  if (slot == 255 || slot == -1) {
    for (int k = 0; k < kObjectSlots; ++k) Forget(k);
    return;
  }
  if (ValidObject(slot)) Forget(slot);
}

void AnimateObject(int kind, int slot, int milliseconds, int x, int y) {
  if (!ValidObject(slot)) return;
  int64_t targetX = x, targetY = y;
  // Ends with the animation however it ends (a load under it included).
  struct Flight {
    ~Flight() { gObjectFlight = ObjectFlight{}; }
  } flight;
  if (kind == 0) {
    targetX = ObjectField(slot, kX);
    targetY = ObjectField(slot, kY);
    gObjectFlight = {slot, ObjectField(slot, kX), ObjectField(slot, kY)};
    MoveTo(slot, x, y);
  }
  const int frames = AnimationFrames(milliseconds);
  if (frames > 0) {
    const int64_t startX = ObjectField(slot, kX), startY = ObjectField(slot, kY);
    const int64_t stepX = (targetX - startX) / frames, stepY = (targetY - startY) / frames;
    state::gLagFrames = 0;
    const int32_t resets = state::gSceneResets;
    for (int64_t s = 0; s < frames;) {
      MoveTo(slot, startX + s * stepX, startY + s * stepY);
      ObjectField(slot, kOpacity) = AnimationAlpha(kind, s, frames);
      const int lag = RunFrameWithInput();
      if (lag == kWindowClosed) break;
      // A load under the animation: the slot now holds the loaded scene's object.
      if (state::gSceneResets != resets) return;
      s += lag + 1;
    }
  }
  // Also when the animation rounds to no frame at all (skipping), or the
  // window closed under it: it ends where it would.
  MoveTo(slot, targetX, targetY);
  ObjectField(slot, kOpacity) = AnimationAlpha(kind, frames, 0);
}

void SettleObjectFlightInto(int32_t* bankS) {
  const ObjectFlight& f = gObjectFlight;
  if (!ValidObject(f.slot)) return;
  int32_t* record = bankS + state::SysSlot::ObjSlots + kObjectRecordSize * f.slot;
  record[kX] = f.endX;
  record[kY] = f.endY;
  record[kOpacity] = 255;  // whole, as a flight in ends
}

void RestoreObjects() {
  // Every object with a name, also one a script hid by its state: set visible
  // again it must show its picture.
  for (int k = 0; k < kObjectSlots; ++k) {
    platform::KitReleaseGraph(gObjectGraphs[static_cast<std::size_t>(k)]);
    if (!gObjectNames[k].empty()) LoadGraph(k);
  }
}

void DrawObjectsAtLayer(int key) {
  const int x0 = state::gDrawOriginX + gShakeOffsets[2];
  const int y0 = state::gDrawOriginY + gShakeOffsets[3];
  for (int k = 0; k < kObjectSlots; ++k) {
    if (ObjectField(k, kState) != key) continue;
    platform::KitSetBlendMode(1, ObjectField(k, kOpacity));
    platform::KitDrawGraph(ScreenCoordinate(int64_t{x0} + ObjectField(k, kX)),
                           ScreenCoordinate(int64_t{y0} + ObjectField(k, kY)),
                           gObjectGraphs[static_cast<std::size_t>(k)], 1);
  }
  platform::KitSetBlendMode(1, 255);
}

}  // namespace koru::presentation
