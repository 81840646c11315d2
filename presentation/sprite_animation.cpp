// The blocking IN/OUT/MOV animations of the set-mode positions (presentation/sprites.h).
#include <vector>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/frame_runner.h"
#include "presentation/hooks.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

namespace SysSlot = state::SysSlot;

int32_t& S(int index) { return state::gVarBankS[index]; }

constexpr int kIn = 0;
constexpr int kOut = 1;

// A moving compound is one picture for the animation's length: its base with the
// parts merged in, drawn in place of the position.
void MergeCompound(int position) {
  std::string name = RemapPictureName(gSpriteNames[position]);
  SplitEffectSuffix(name);
  if (name.empty() || name[0] != '#') return;
  std::vector<SpriteCompoundLine> lines;
  if (!FindSpriteCompound(name, 1 + kSpritePartLines, &lines) || lines.empty() || lines[0].picture.empty()) return;
  const int base = LoadPictureCached(lines[0].picture);
  if (base < 0) return;
  const int merged = CloneSoftImageWithAlpha(base);
  for (std::size_t s = 1; s < lines.size(); ++s) {
    if (lines[s].picture.empty()) continue;
    const int part = LoadPictureCached(lines[s].picture);
    if (part >= 0) MergeSoftImageAlphaMax(merged, lines[s].x, lines[s].y, part);
  }
  platform::KitReleaseGraph(gMergedSpriteGraph);
  gMergedSpriteGraph = platform::KitCreateGraphFromSoftImage(merged);
  platform::KitDeleteSoftImage(merged);
  gMergedSpriteOwner = position + 1;
}

void ReleaseMerged() {
  platform::KitReleaseGraph(gMergedSpriteGraph);
  gMergedSpriteOwner = 0;
}

}  // namespace

int AnimationAlpha(int kind, int64_t step, int64_t frames) {
  if (frames <= 0) return kind == kOut ? 0 : 255;
  if (kind == kIn) return static_cast<int>((step + 1) * 255 / frames);
  if (kind == kOut) return static_cast<int>((frames - step) * 255 / frames);
  return 255;
}

int AnimationFrames(int milliseconds) {
  const bool shortened = state::gSkipActive != 0 || state::gVarBankG[state::SettingSlot::FastEffects] != 0;
  return milliseconds / (shortened ? 64 : 16);
}

void AnimateSprite(int kind, int position, int milliseconds, int offsetA, int offsetB) {
  if (position < 0 || position >= kSpritePositions) return;
  int32_t& offsetX = S(SysSlot::CharOffsetX + position);
  int32_t& offsetY = S(SysSlot::CharOffsetY + position);
  int targetX = 0, targetY = 0;
  if (kind == kIn) {
    offsetX = offsetB * 256;
    offsetY = offsetA * 256;
  } else {
    targetX = offsetB;
    targetY = offsetA;
  }
  const int frames = AnimationFrames(milliseconds);
  if (frames > 0) {
    const int64_t startX = offsetX >> 8, startY = offsetY >> 8;
    const int64_t stepX = (targetX - startX) / frames, stepY = (targetY - startY) / frames;
    state::gLagFrames = 0;
    MergeCompound(position);
    const int32_t resets = state::gSceneResets;
    for (int64_t s = 0; s < frames;) {
      offsetX = static_cast<int32_t>((s * stepX + startX) * 256);
      offsetY = static_cast<int32_t>((s * stepY + startY) * 256);
      S(SysSlot::CharAlpha + position) = AnimationAlpha(kind, s, frames) * 256;
      const int lag = RunFrameWithInput();
      if (lag == kWindowClosed) break;
      if (state::gSceneResets != resets) {
        // A load under the animation: the position now holds the loaded scene's sprite.
        ReleaseMerged();
        return;
      }
      s += lag + 1;
    }
    ReleaseMerged();
  }
  // Also when the animation rounds to no frame at all (skipping), or the
  // window closed under it: it ends where it would.
  offsetX = targetX * 256;
  offsetY = targetY * 256;
  S(SysSlot::CharAlpha + position) = AnimationAlpha(kind, frames, 0) * 256;
}

}  // namespace koru::presentation
