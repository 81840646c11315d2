// Shared set-up for tests that run engine code on the headless backend.
#pragma once

#include "core/dispatcher.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"
#include "state/game_state.h"

namespace koru::test {

// A fresh headless kit with a small back buffer and the engine's own frame operations.
inline platform::HeadlessBackend& FreshHeadlessKit(int width = 64, int height = 48) {
  platform::ResetKit();
  platform::HeadlessBackend& backend = platform::UseHeadlessBackend();
  backend.KeepPresentedFrames();
  platform::KitSetDisplayMode(width, height, 32, 60);
  platform::KitInitialize();
  core::Ops() = core::DefaultFrameOps();
  core::InstallFrameRunner();
  resources::UseFileLayerForKitLoads();
  return backend;
}

}  // namespace koru::test
