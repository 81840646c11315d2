#include "core/frame_loop.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/dispatcher.h"
#include "core/display_mode.h"
#include "core/engine_reset.h"
#include "core/new_game.h"
#include "core/startup.h"
#include "platform/instance_lock.h"
#include "platform/large_buffers.h"
#include "platform/kit_file.h"
#include "platform/kit_log.h"
#include "platform/kit_window.h"
#include "platform/termination.h"
#include "presentation/font_atlas.h"
#include "presentation/frame_runner.h"
#include "resources/file_layer.h"
#include "screens/config_screen.h"
#include "screens/graphics_restore.h"
#include "screens/save_game.h"
#include "screens/system_menu.h"
#include "script/logs.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core {

using namespace platform;

int PacingModeForRate(int hz) {
  if (hz >= 120) return 0;
  if (hz >= 61) return 1;
  if (hz >= 59) return 2;
  if (hz >= 29) return 3;
  if (hz >= 24) return 4;
  return 5;
}

namespace {

// A display that reports no rate is shown to at the common one.
constexpr int kRateOfAnUnknownDisplay = 60;

}  // namespace

int MeasureRefreshRate() {
  const int raw = GetDisplayRefreshRate();
  state::gVarBankS[state::SysSlot::RefreshRate] = raw;
  state::gRefreshRate = raw < 20 ? 20 : raw;
  state::gPacingMode = PacingModeForRate(state::gRefreshRate);
  presentation::SetRefreshPeriod(1000 / (raw > 0 ? state::gRefreshRate : kRateOfAnUnknownDisplay));
  return 1000 / state::gRefreshRate;
}

namespace {

int32_t Elapsed() { return MillisecondsSince(state::gFrameStartTime); }

// Lag after the extra frames of the slow-display modes: the pass's 16 ms
// periods less the one the present accounts for.
void LagAfterExtraFrames() {
  int32_t lag = Elapsed() / 16;
  if (lag > 0) --lag;
  state::gLagFrames = lag > 20 ? 0 : lag;
}

// The present, held to the display's refresh where it returns before one has
// passed; answers the pass's milliseconds after it.
int32_t Present() {
  KitPresentScreen();
  return presentation::WaitOutRefresh(state::gFrameStartTime);
}

}  // namespace

bool RunLoopPass() {
  state::gFrameStartTime = static_cast<int32_t>(KitGetMilliseconds());
  Ops().runFrame();
  if (KitPumpMessages() == -1) return false;
  state::gLagFrames = Elapsed() / 16;
  if (state::gLagFrames > 10) state::gLagFrames = 0;
  switch (state::gPacingMode) {
    case 0:
    case 5: {
      const int32_t elapsed = Present();
      if (elapsed >= 2 && elapsed <= 15) {
        SleepMilliseconds(static_cast<uint32_t>(elapsed));
      } else if (elapsed > 16) {
        state::gLagFrames += elapsed / 16;
        if (state::gLagFrames > 20) state::gLagFrames = 0;
      }
      break;
    }
    case 3:
      state::gLagFrames = 0;
      Ops().runFrame();
      LagAfterExtraFrames();
      Present();
      break;
    case 4:
      state::gLagFrames = 0;
      Ops().runFrame();
      if (state::gFrameCounter % 4 == 3) Ops().runFrame();
      LagAfterExtraFrames();
      Present();
      break;
    default:  // 1 and 2: the present's vertical sync (or the clock) paces the pass
      Present();
      break;
  }
  ++state::gFrameCounter;
  return true;
}

void RunFrameLoop() {
  while (state::gQuitRequested == 0) {
    if (!RunLoopPass()) break;
    // An atlas built (at start-up, or for a face the player chose) is written
    // once the frame after it is shown: off the way to that frame, and not left
    // for the close, where tens of megabytes to write would hold the window.
    presentation::SaveBuiltFontAtlas();
  }
  presentation::SaveBuiltFontAtlas();
}

namespace {

// A step of the shutdown that fails must not keep the later ones from running.
template <typename Step>
void Attempt(const char* what, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "koru: %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "koru: %s failed\n", what);
  }
}

void ShutDown() {
  Attempt("writing the logs", [] { script::SaveDebugLogs(); });
  Attempt("leaving full screen", [] {
    if (state::gScreenMode == 1) {
      SetScreenMode(0);
      state::WriteUserInt("CFG_SCR", 1);
    }
  });
  // Start-up may have stopped before the global data was read; writing it then
  // would put defaults over the player's progress. A folder that holds no game
  // gets nothing written into it.
  Attempt("saving the global data", [] {
    if (gGlobalDataLoaded && !gStartupFailed) screens::SaveGame(0);
  });
  Attempt("closing the window", [] { KitShutdown(); });
}

// Settings, kit set-up, start-up and the frame loop; false when there was no
// game to start.
bool StartAndPlay() {
  if (state::LoadSettings()) {
    char folder[4096];
    std::fprintf(stderr,
                 "koru: no configuration record _CONFIG.KRU in %s or in its folder ハルシオン/: start koru in the "
                 "game's data folder\n",
                 ::getcwd(folder, sizeof folder) ? folder : ".");
    return false;
  }
  KitSetLogEnabled(0);
  KitSetArchiveExtension("KRU");
  resources::UseFileLayerForKitLoads();
  InstallFrameRunner();
  state::SetScriptErrorPlace(script::ScriptErrorPlace);
  screens::SetScreenModeChanger([](int mode) { SetScreenMode(mode); });
  screens::SetTextSpeedApplier(ApplyTextSpeed);
  KitSetDisplayMode(state::gScreenWidth, state::gScreenHeight, 32, 60);
  KitSetDrawTarget(-2);
  if (state::gWindowSizePolicy == 1) {
    KitSetWindowResizable(0, 1);
  } else {
    KitSetWindowResizable(1, 1);
  }
  KitSetFullscreenDialogs(1);
  KitSetMenuAutoHide(0);
  KitSetWindowIcon(168);
  state::gWindowScale = WindowScaleForWorkArea();
  if (state::gWindowScale != 1.0) KitSetWindowScale(state::gWindowScale, -1.0);
  KitSetWindowed(1);
  KitSetRunWhenInactive(1);
  KitSetWindowTitle(state::gWindowTitle);
  // The kit opens a framed window whatever mode the player left, which is applied
  // once the game is up: it opens with the menu strip a framed start gives it, so
  // that it stands where a framed start puts it and W brings it back there.
  const int32_t savedMode = state::gScreenMode;
  state::gScreenMode = 0;
  screens::BuildWindowMenuBar(1);
  state::gScreenMode = savedMode;
  StartUp();
  KitSetGraphRestoreCallback(screens::HandleGraphicsRestore);
  MeasureRefreshRate();
  // A start that failed shows nothing more and writes nothing (a second start
  // of the game refused late, say, leaves the running one's atlas alone).
  if (!gStartupFailed) RunFrameLoop();
  return !gStartupFailed;
}

}  // namespace

std::string InstanceLockPath() {
  const std::string folder = state::DataFolderPath();
  return folder.empty() ? std::string() : folder + "/save/" + kInstanceLockFile;
}

int RunProgram() {
  platform::ServeLargeBuffersFromTheHeap();
  // Before the handlers: a signal that comes while the state is reset must not be forgotten.
  ResetEngineState();
  InstallTerminationHandlers();
  // A game played before has its save folder, and a second start of it ends
  // here, before anything else; a refused start is a failure, which a script
  // or launcher that started it must see. A game never played takes its lock
  // as the start makes its save folder (a folder that turns out to hold no
  // game gets none).
  const std::string lock = InstanceLockPath();
  std::error_code noFolder;
  if (!lock.empty() && std::filesystem::is_directory(std::filesystem::path(lock).parent_path(), noFolder) &&
      !AcquireInstanceLock(lock)) {
    return 1;
  }
  bool played = false;
  try {
    played = StartAndPlay();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "koru: stopped by an error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "koru: stopped by an error\n");
  }
  ShutDown();
  ReleaseInstanceLock();
  return played ? 0 : 1;
}

}  // namespace koru::core
