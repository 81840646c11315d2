// The compositor's effect step: each slot's clones and picture, zoomed, turned
// in the picture plane or in depth (presentation/effects.h).
#include "presentation/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/sprites.h"
#include "resources/picture_lookup.h"
#include "state/display.h"

namespace koru::presentation {
namespace {

constexpr int kNoZoom = 1000;
constexpr double kDefaultDistance = 1000;

// 256ths of a turn in radians.
double Radians(int32_t turn) { return turn * std::numbers::pi / 128; }

bool HasFrame(int slot, int frame) { return frame >= 1 && frame <= gEffectFrameCounts[slot] && frame <= kEffectFrameCount; }

void ReleaseOnDemand(int slot, int frame) { DropEffectPicture(slot, frame - 1); }

void LoadOnDemand(int slot, int frame) {
  const int k = frame - 1;
  ReleaseOnDemand(slot, frame);
  const int soft = resources::LoadPicture(gEffectFrameNames[slot][k]);
  gEffectFrameSoftImages[slot][k] = soft;
  gEffectFrameWidths[slot][k] = gEffectFrameHeights[slot][k] = 0;
  platform::KitGetSoftImageSize(soft, &gEffectFrameWidths[slot][k], &gEffectFrameHeights[slot][k]);
  if (soft >= 0) gEffectFrameGraphs[slot][k] = platform::KitCreateGraphFromSoftImage(soft);
}

// With "OFF_MEM" only the pictures shown are loaded: the frame, and while the
// picture turns in depth its back (the next frame) beside it, so that a turn
// showing both sides reads neither again frame after frame. Any other picture
// loaded before is released.
void KeepShownLoaded(int slot, int frame, int back) {
  if (gEffectOffMem[slot] == 0) return;
  if (!HasFrame(slot, frame)) frame = 0;
  if (!HasFrame(slot, back)) back = 0;
  int32_t* loaded[2] = {&gEffectLoadedFrames[slot], &gEffectLoadedBacks[slot]};
  for (int32_t* l : loaded) {
    if (*l == 0 || *l == frame || *l == back) continue;
    if (HasFrame(slot, *l)) ReleaseOnDemand(slot, *l);
    *l = 0;
  }
  for (const int wanted : {frame, back}) {
    if (wanted == 0 || *loaded[0] == wanted || *loaded[1] == wanted) continue;
    LoadOnDemand(slot, wanted);
    *(*loaded[0] == 0 ? loaded[0] : loaded[1]) = wanted;
  }
}

bool TurnsInDepth(int slot) { return gEffectRegRX[slot] != 0 || gEffectRegRY[slot] != 0; }

struct Picture {
  int graph = -1;
  int w = 0;
  int h = 0;
};

Picture PictureOf(int slot, int frame) {
  if (!HasFrame(slot, frame)) return Picture{};
  const int k = frame - 1;
  return Picture{gEffectFrameGraphs[slot][k], gEffectFrameWidths[slot][k], gEffectFrameHeights[slot][k]};
}

// A picture placed by its centre, zoomed and turned about it when it is.
void DrawCentred(const Picture& p, int64_t x, int64_t y, int32_t zoom, int32_t angle) {
  if (zoom != kNoZoom || angle != 0) {
    platform::KitDrawGraphRotated(ScreenCoordinate(x), ScreenCoordinate(y), p.w / 2, p.h / 2, zoom / 1000.0,
                                  Radians(angle), p.graph, 1, 0);
  } else {
    platform::KitDrawGraph(ScreenCoordinate(x - p.w / 2), ScreenCoordinate(y - p.h / 2), p.graph, 1);
  }
}

void DrawClones(int slot, int64_t x0, int64_t y0) {
  for (int c = 0; c < kEffectClones; ++c) {
    const int frame = gEffectCloneFrames[slot][c];
    if (frame == 0) continue;
    const Picture p = PictureOf(slot, frame);
    platform::KitSetBlendMode(1, gEffectCloneAlphas[slot][c]);
    const int64_t x = x0 + gEffectCloneXs[slot][c], y = y0 + gEffectCloneYs[slot][c];
    if (gEffectAbsolute2[slot] != 0) {
      platform::KitDrawGraph(ScreenCoordinate(x), ScreenCoordinate(y), p.graph, 1);
    } else {
      DrawCentred(p, x + gEffectBaseXs[slot], y + gEffectBaseYs[slot], gEffectCloneZooms[slot][c],
                  gEffectCloneAngles[slot][c]);
    }
  }
}

// The picture turned in depth: its corners turned by R in the picture plane,
// then about the vertical axis by RY and the horizontal one by RX, and seen
// from the viewing distance. A picture turned away shows its back, the next
// picture, when the slot has one.
void DrawTurned(int slot, int frame, const Picture& p, int64_t cx, int64_t cy) {
  const double distance = gEffectRegD[slot] > 0 ? gEffectRegD[slot] : kDefaultDistance;
  const double hw = static_cast<double>(int64_t{p.w} * gEffectZooms[slot] / 2000);
  const double hh = static_cast<double>(int64_t{p.h} * gEffectZooms[slot] / 2000);
  const double r = Radians(gEffectRegR[slot]), ry = Radians(gEffectRegRY[slot]), rx = Radians(gEffectRegRX[slot]);
  const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  int sx[4], sy[4];
  for (int i = 0; i < 4; ++i) {
    const double x = corners[i][0], y = corners[i][1];
    const double x1 = x * std::cos(r) - y * std::sin(r), y1 = x * std::sin(r) + y * std::cos(r);
    const double x2 = x1 * std::cos(ry), z1 = -x1 * std::sin(ry);
    const double y2 = y1 * std::cos(rx) - z1 * std::sin(rx), z2 = z1 * std::cos(rx) + y1 * std::sin(rx);
    const double px = (distance + z2) * x2 / distance + static_cast<double>(cx);
    const double py = (distance + z2) * y2 / distance + static_cast<double>(cy);
    sx[i] = ScreenCoordinate(static_cast<int64_t>(std::clamp(px, -1e12, 1e12)));
    sy[i] = ScreenCoordinate(static_cast<int64_t>(std::clamp(py, -1e12, 1e12)));
  }
  int mirror = (sx[0] > sx[1] ? 1 : 0) + (sy[0] > sy[3] ? 2 : 0);
  if (mirror != 0 && !HasFrame(slot, frame + 1)) mirror = 0;
  // Corner order per case: the back mirrored sideways, upside down, or the
  // front turned half about the centre.
  static constexpr int kOrders[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
  const int* o = kOrders[mirror];
  const Picture shown = mirror == 1 || mirror == 2 ? PictureOf(slot, frame + 1) : p;
  platform::KitDrawGraphQuad(sx[o[0]], sy[o[0]], sx[o[1]], sy[o[1]], sx[o[2]], sy[o[2]], sx[o[3]], sy[o[3]],
                             shown.graph, 1);
}

void DrawSlot(int slot) {
  const int64_t x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  DrawClones(slot, x0, y0);
  const int frame = gEffectFrames[slot];
  if (frame == 0) return;
  KeepShownLoaded(slot, frame, TurnsInDepth(slot) ? frame + 1 : 0);
  const Picture p = PictureOf(slot, frame);
  platform::KitSetBlendMode(1, gEffectAlphas[slot]);
  const int64_t cx = x0 + gEffectXs[slot] + gEffectBaseXs[slot];
  const int64_t cy = y0 + gEffectYs[slot] + gEffectBaseYs[slot];
  if (TurnsInDepth(slot)) {
    DrawTurned(slot, frame, p, cx, cy);
  } else {
    DrawCentred(p, cx, cy, gEffectZooms[slot], gEffectRegR[slot]);
  }
}

}  // namespace

void DrawEffectLayer(int layer) {
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    if (gEffectSlotStates[slot] == kEffectFree || gEffectLayers[slot] != layer) continue;
    DrawSlot(slot);
  }
  platform::KitSetBlendMode(1, 255);
}

}  // namespace koru::presentation
