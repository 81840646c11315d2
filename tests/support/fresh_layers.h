// The picture layers as a fresh scene finds them, on a fresh headless kit: a game screen
// of w x h at the origin of the back buffer, no shake, nothing skipping or shortened,
// the S bank cleared and the fake picture loader behind empty caches.
#pragma once

#include <cstring>

#include "presentation/screen_shake.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/fake_pictures.h"
#include "support/headless.h"

namespace koru::test {

inline platform::HeadlessBackend& FreshLayerKit(int width, int height) {
  platform::HeadlessBackend& backend = FreshHeadlessKit(width, height);
  state::gScreenWidth = width;
  state::gScreenHeight = height;
  state::gDrawOriginX = state::gDrawOriginY = 0;
  for (int32_t& s : presentation::gShakeOffsets) s = 0;
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  state::gSkipActive = 0;
  state::gVarBankG[state::SettingSlot::FastEffects] = 0;
  FakePictures::Reset();
  return backend;
}

}  // namespace koru::test
