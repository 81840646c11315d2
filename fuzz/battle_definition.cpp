// The battle definition on any lines (as the "mapctrl" entry's string table gives
// them, one a line): the duel against ":F" set up, then played for up to 120 frames
// with the mouse moving over the six buttons, pressing and releasing as the first
// byte says, and ended. Pictures "A" (32 x 24) and "B" (8 x 8) exist, so hostile
// picture names, offsets, maxima, delays, sequences and combos reach the composite,
// the bars and the logic.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_lines.h"
#include "platform/backend.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/effects.h"
#include "presentation/transitions.h"
#include "resources/engine_archive.h"
#include "resources/file_layer.h"
#include "resources/kit_archive_writer.h"
#include "resources/picture_lookup.h"
#include "screens/battle.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"

using namespace koru;

namespace {

std::vector<uint8_t> Png(int w, int h, uint8_t shade) {
  std::vector<uint8_t> bgra(static_cast<std::size_t>(w) * h * 4, shade);
  return platform::EncodePngBytes(bgra, w, h);
}

// A scratch data folder with the two pictures, made once.
bool Prepare() {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("koru-fuzz-battle-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string error;
  const auto archive = resources::BuildKitArchive({{"A.png", Png(32, 24, 90)}, {"B.png", Png(8, 8, 200)}}, {}, &error);
  if (!archive) std::abort();
  std::ofstream("kr_pg.kru", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
  platform::UseHeadlessBackend();
  platform::KitSetDisplayMode(64, 48, 32, 60);
  platform::KitInitialize();
  platform::KitSetArchiveExtension("KRU");
  resources::UseFileLayerForKitLoads();
  resources::LoadArchiveIndexes();
  // The picture archive stays open once used: the folder can go.
  platform::KitDeleteSoftImage(resources::LoadPicture("A"));
  fs::current_path(home);
  fs::remove_all(folder);
  state::gScreenWidth = 64;
  state::gScreenHeight = 48;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = Prepare();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t pattern = data[0];
  screens::gBattle = screens::BattleState{};
  state::gGameMode = state::kModeScene;
  presentation::gEffectWaitMode = 0;

  platform::StringList lines;
  fuzz::AddLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), lines);
  screens::StartBattleWith(lines, "F");

  for (int frame = 0; frame < 120 && state::gGameMode == state::kModeBattle; ++frame) {
    const int b = (frame / 4 + pattern) % screens::kBattleButtons;
    state::gMouseX = screens::gBattleButtonLeft[b] + frame % 3;
    state::gMouseY = screens::gBattleButtonTop[b] + frame % 5;
    screens::TrackBattleHover();
    if ((frame + pattern) % 5 == 0) screens::HandleBattleClick(platform::kMouseLeft);
    if ((frame + (pattern >> 3)) % 7 == 0) screens::HandleBattleRelease();
    // Now and then an effect holds the duel for a few frames.
    presentation::gEffectWaitMode = ((pattern >> 6) != 0 && frame % 16 < (pattern >> 6)) ? 1 : 0;
    ++state::gFrameCounter;
    screens::UpdateAndDrawBattle();
  }
  presentation::gEffectWaitMode = 0;
  if (state::gGameMode == state::kModeBattle) screens::EndBattle();
  presentation::EndTransition();
  state::gGameMode = state::kModeScene;
  return 0;
}
