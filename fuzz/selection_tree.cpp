// The selection tree's definition on any lines, then every level built for choices,
// pages and a pointer taken from the input: the node tables, the visible list and the
// hit test must stay inside their bounds whatever the definition says.
//
// Input: 8 bytes of set-up (flags, level, the three choices, page, pointer), then the
// definition's lines, one a line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_lines.h"
#include "platform/string_list.h"
#include "screens/selection_tree.h"
#include "state/input_state.h"
#include "state/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace koru;
  if (size < 8) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  platform::StringList lines;
  fuzz::AddLines(text, lines);
  for (int n = 0; n < 1000; ++n) {
    if ((n * 7 + data[0]) % 3 == 0) state::SetGlobalFlag(n);
  }
  screens::ReadSelectionTreeDefinition(lines, (data[0] & 0x80) != 0);

  screens::SelectionTreeState& t = screens::gTree;
  for (int level = -1; level <= 3; ++level) {
    t.level = level;
    t.choices = {static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]), static_cast<int8_t>(data[3])};
    t.page = static_cast<int8_t>(data[4]);
    screens::BuildSelectionTreeLevel();
    for (int v = 0; v < t.visibleCount; ++v) screens::NodeTextLines(screens::gTreeNodes[t.visible[v]].text);
    state::gMouseX = data[5] * 3;
    state::gMouseY = data[6] * 2 - data[7];
    screens::TrackSelectionTreeHover();
  }
  for (uint8_t& bits : state::gVarBankE) bits = 0;
  return 0;
}
