#include "screens/staff_roll.h"

#include <algorithm>
#include <cstdint>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/picture_cache.h"
#include "presentation/text_draw.h"
#include "screens/graphics_restore.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using platform::KitReleaseGraph;
using platform::KitReleaseSoftImage;
using state::gVarBankS;
namespace S = state::SysSlot;

// Below this height a line fades out as it rises: its opacity is twice its height.
constexpr int kFadeOutHeight = 128;

void EmptySlot(int i) {
  KitReleaseSoftImage(gRollLineImages[i]);
  KitReleaseGraph(gRollLineGraphs[i]);
}

// Every line, also the ones kept only as graphs while the roll fades out.
void EmptyAllSlots() {
  for (int i = 0; i < kRollSlots; ++i) EmptySlot(i);
}

// The cache owns the pictures themselves; only their graphs are the roll's.
void ReleasePictures() {
  for (int k = 0; k < 2; ++k) {
    KitReleaseGraph(gRollPictureGraphs[k]);
    gRollPictureImages[k] = -1;
    gRollPictureAlpha[k] = 0;
  }
}

void StepOnce() {
  gRollClock += kRollStepClock;
  for (int i = 0; i < kRollSlots; ++i) {
    if (gRollLineImages[i] < 0) continue;
    if (gRollFrozen == 0) --gRollLineY[i];
    if (gRollLineAlpha[i] < 255) gRollLineAlpha[i] = std::min(gRollLineAlpha[i] + 2, 255);
    if (gRollLineY[i] < kFadeOutHeight) gRollLineAlpha[i] = 2 * gRollLineY[i];
    if (gRollLineY[i] < 1) EmptySlot(i);
  }
  int32_t& current = gRollPictureAlpha[gRollCurrentPicture];
  int32_t& other = gRollPictureAlpha[1 - gRollCurrentPicture];
  if (current < 255) {
    ++current;
    if (other > 0) --other;
  }
  if (gRollClock > gRollInterval) {
    state::gRollMayStep = 1;
    gRollClock = 0;
  }
}

void DrawAt(int graph, int opacity, int x, int y, int transparent) {
  if (graph < 0) return;
  platform::KitSetBlendMode(1, opacity);
  platform::KitDrawGraph(state::gDrawOriginX + x, state::gDrawOriginY + y, graph, transparent);
}

// The fade has reached black: the roll lets go of everything and the scene returns.
void FinishStaffRoll() {
  ReleasePictures();
  EmptyAllSlots();
  presentation::FlushPictureCaches();
  RebuildAllGraphs(0);
  state::gGameMode = state::kModeScene;
  gVarBankS[S::BgmPlayOnce] = 0;
  gRollEnding = 0;
  state::gScriptWait = state::kWaitNone;
  // The roll held the window menu to its one way out until now.
  BuildWindowMenuBar(1);
}

}  // namespace

void StartStaffRoll(int centreX, int intervalMs, int lineHeight) {
  // A roll started over a running one must not leave the old lines' pictures behind.
  EmptyAllSlots();
  ReleasePictures();
  gVarBankS[S::MessageWindowShown] = 0;
  gRollCentreX = centreX;
  gRollInterval = intervalMs * 10;
  // A height of 0 would divide by zero below and stack every line on the last.
  gRollLineHeight = lineHeight > 0 ? lineHeight : kRollDefaultLineHeight;
  state::gRollMayStep = 1;
  gRollNextSlot = 0;
  gRollCurrentPicture = 0;
  gRollClock = 0;
  // The ring has a fixed size: a small line height asks for more slots than it holds.
  gRollSlotCount = std::clamp(state::gScreenHeight / gRollLineHeight + 10, 1, kRollSlots);
  state::gGameMode = state::kModeStaffRoll;
  gVarBankS[S::BgmPlayOnce] = 1;
  gRollFastForward = 0;
  gRollEnding = 0;
  gRollFrozen = 0;
  // The window menu becomes the roll's one way out ("タイトルへ戻る").
  BuildWindowMenuBar(1);
  UpdateWindowMenuState(0);
}

void EndStaffRoll() {
  gRollPictureImages = platform::NoHandles<2>();
  for (int i = 0; i < kRollSlots; ++i) KitReleaseSoftImage(gRollLineImages[i]);
  KitReleaseGraph(gRollPictureGraphs[1 - gRollCurrentPicture]);
  gRollEnding = 1;
  sound::FadeOutBgm(4);
  BuildWindowMenuBar(1);
}

void ShowStaffRollPicture(const std::string& name) {
  gRollCurrentPicture = 1 - gRollCurrentPicture;
  const int k = gRollCurrentPicture;
  gRollPictureImages[k] = presentation::LoadPictureCached(name);
  presentation::ReplaceGraph(gRollPictureGraphs[k], gRollPictureImages[k]);
  gRollPictureAlpha[k] = 0;
}

void AddStaffRollLine(const std::string& text) {
  state::gRollMayStep = 0;
  // The ending keeps the last lines where they stand; nothing more joins them.
  if (gRollEnding != 0 || gRollSlotCount <= 0) return;
  gRollNextSlot = (gRollNextSlot + 1) % gRollSlotCount;
  const int i = gRollNextSlot;
  EmptySlot(i);
  if (text.empty()) return;
  const int pitch = state::gConfig.charPitch;
  const int64_t wide = static_cast<int64_t>(text.size()) * pitch / 2 + 20;
  if (wide < 1 || wide > INT32_MAX) return;
  const int width = static_cast<int>(wide);
  const int soft = platform::KitCreateSoftImage(width, gRollLineHeight + 4);
  if (soft < 0) return;
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  presentation::DrawStringToSoftImage(text, 0, 0, soft, pitch - 2);
  gRollLineImages[i] = soft;
  gRollLineGraphs[i] = platform::KitCreateGraphFromSoftImage(soft);
  gRollLineY[i] = kRollLineStartY;
  // The glyphs stand at pitch - 2 and the picture keeps a margin on their right, so
  // the line is centred by what is drawn, not by the picture's width.
  const int64_t drawn = static_cast<int64_t>(text.size()) * (pitch - 2) / 2;
  gRollLineX[i] = gRollCentreX - static_cast<int>(std::clamp<int64_t>(drawn, 0, width) / 2);
  gRollLineAlpha[i] = 1;
}

void RebuildStaffRollGraphs() {
  for (int i = 0; i < kRollSlots; ++i) {
    if (gRollLineImages[i] >= 0) presentation::ReplaceGraph(gRollLineGraphs[i], gRollLineImages[i]);
  }
  for (int k = 0; k < 2; ++k) {
    if (gRollPictureImages[k] >= 0) presentation::ReplaceGraph(gRollPictureGraphs[k], gRollPictureImages[k]);
  }
}

void FreezeStaffRoll() { gRollFrozen = 1; }

void StepStaffRoll() {
  int steps = kRollFastSteps;
  if (gRollFastForward == 0 || gRollEnding != 0) {
    steps = 1 + state::gLagFrames;
    state::gLagFrames = 0;
  }
  for (int s = 0; s < steps; ++s) StepOnce();
  if (gRollEnding != 0) state::gRollMayStep = 0;
}

void AbortStaffRoll() {
  EmptyAllSlots();
  ReleasePictures();
  state::gGameMode = state::kModeScene;
  // Music started after the roll must loop again.
  gVarBankS[S::BgmPlayOnce] = 0;
  state::gRollMayStep = 0;
  gRollEnding = 0;
  gRollFastForward = 0;
  gRollFrozen = 0;
  sound::FadeOutBgm(4);
  BuildWindowMenuBar(1);
}

void DrawStaffRoll() {
  int f = kRollEndFrames;
  if (gRollEnding != 0) f = kRollEndFrames - gRollEnding++;
  const int current = gRollCurrentPicture;
  DrawAt(gRollPictureGraphs[1 - current], 255, 0, 0, 0);
  DrawAt(gRollPictureGraphs[current], f * gRollPictureAlpha[current] / 256, 0, 0, 0);
  for (int i = 0; i < kRollSlots; ++i) {
    DrawAt(gRollLineGraphs[i], f * gRollLineAlpha[i] / 256, gRollLineX[i], gRollLineY[i], 1);
  }
  platform::KitSetBlendMode(1, 255);
  if (f <= 0) FinishStaffRoll();
}

void HandleStaffRollClick(int) {
  if (state::TestGlobalFlag(state::kGlobalFlagGameCleared) != 0) gRollFastForward = 1;
}

}  // namespace koru::screens
