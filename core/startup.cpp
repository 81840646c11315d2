#include "core/startup.h"

#include "core/frame_loop.h"
#include "core/game_state.h"
#include "platform/kit_window.h"
#include "sound/channels.h"

namespace koru::core {

void StartUp() {
  if (platform::KitInitialize() != 0) {
    gQuitRequested = 1;
    return;
  }
  MeasureRefreshRate();
  // Without a sound device the game goes on silently (gSoundReady stays false).
  sound::ResetSoundSystem();
  gGameMode = kModeScene;
}

}  // namespace koru::core
