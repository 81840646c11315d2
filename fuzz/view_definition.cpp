// The gallery's "_view" definition on any lines: the walk that numbers its pictures,
// every page read into the item model, the character viewer's names and the hit test
// at a pointer from the input. The tables of pages, sets, items, buttons, tabs, tracks
// and characters must stay inside their bounds whatever the definition says.
//
// Input: 4 bytes of set-up (seen bits and flags, pointer x, y, sub-page), then the
// definition's lines, one a line.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_lines.h"
#include "platform/string_list.h"
#include "screens/char_viewer.h"
#include "screens/gallery.h"
#include "state/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace koru;
  if (size < 4) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  platform::StringList lines;
  fuzz::AddLines(text, lines);
  for (int n = 0; n < 1000; ++n) {
    if ((n * 5 + data[0]) % 3 == 0) state::SetGlobalFlag(n);
  }
  const screens::ViewEntryWalk walk = screens::WalkViewEntry(lines);
  for (std::size_t n = 0; n < walk.pictures.size(); n += 1 + data[0] % 4) state::SetCgSeenFlag(static_cast<int>(n));
  for (int page = 0; page < screens::kViewPages + 1; ++page) {
    screens::gViewSubPageByPage.fill(static_cast<int8_t>(data[3]));
    if (!screens::ReadViewDefinitionPage(lines, page)) continue;
    for (int p = 0; p < 4; ++p) screens::ComposeCharViewerSpriteName(p);
    screens::HitTestView(data[1] * 3 - 50, data[2] * 2 - 20);
  }
  std::memset(state::gVarBankE, 0, sizeof state::gVarBankE);
  std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  return 0;
}
