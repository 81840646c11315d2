// The click-map reader on any lines (as the "_MAP" entry's string table gives
// them, one a line): section ":M" opened with fuzzed enable flags, item count
// and blink mode, hovered and clicked at a few places, drawn, and ended.
// Pictures "A" (32 x 24) and "B" (8 x 8) exist, so hostile rectangles, part
// numbers and source positions reach the copies and draws.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/kit_graph.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/transitions.h"
#include "script/interpreter_state.h"
#include "script/slots.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "fuzz_lines.h"
#include "two_pictures.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = fuzz::PrepareTwoPictures("map");
  (void)ready;
  if (size < 3) return 0;
  // Three bytes of set-up: the enable flags' pattern, the visible items, the blink mode.
  for (int i = 0; i < script::kMaxChoiceItems; ++i) script::gAreaEnabled[i] = (data[0] >> (i % 8)) & 1;
  script::gBlockDepth = 1;
  script::gChoiceCounts[1] = data[1] % 32;
  state::gVarBankS[state::SysSlot::ChoiceBlinkMode] = data[2] % 6;
  state::gGameMode = state::kModeScene;

  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  platform::StringList lines;
  fuzz::AddLines(text, lines);
  presentation::OpenClickMap("M", lines);

  const int places[][2] = {{1, 1}, {20, 10}, {40, 30}, {-5, 7}, {63, 47}};
  for (const auto& p : places) {
    if (state::gGameMode != state::kModeClickMap) break;
    state::gMouseX = p[0];
    state::gMouseY = p[1];
    presentation::TrackChoiceHover();
    presentation::DrawClickMap();
    presentation::HandleChoiceClick(p[0] == 40 ? platform::kMouseLeft : 0);
  }
  for (int frame = 0; frame < 60 && state::gGameMode == state::kModeClickMap; ++frame) presentation::DrawClickMap();
  if (state::gGameMode == state::kModeClickMap) presentation::EndClickMap();
  presentation::EndTransition();
  platform::KitReleaseGraph(presentation::gBgGraph);
  state::gGameMode = state::kModeScene;
  return 0;
}
