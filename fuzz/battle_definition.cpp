// The battle definition on any lines (as the "mapctrl" entry's string table gives
// them, one a line): the duel against ":F" set up, then played for up to 120 frames
// with the mouse moving over the six buttons, pressing and releasing as the first
// byte says, and ended. Pictures "A" (32 x 24) and "B" (8 x 8) exist, so hostile
// picture names, offsets, maxima, delays, sequences and combos reach the composite,
// the bars and the logic.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_lines.h"
#include "platform/backend.h"
#include "presentation/effects.h"
#include "presentation/transitions.h"
#include "screens/battle.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "two_pictures.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = fuzz::PrepareTwoPictures("battle");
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
