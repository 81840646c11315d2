// Backlog pages and slot headers of any bytes (as a damaged or foreign save file
// brings them) through the list backlog's lines and the save screen's slot text
// lines. The first byte is the width in bytes; the rest is taken as lines: a page
// text, its speaker entry, then a slot header, repeated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_lines.h"
#include "presentation/backlog_store.h"
#include "screens/backlog.h"
#include "screens/save_load_screen.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size > 8192) return 0;
  const int width = static_cast<int8_t>(data[0]);
  platform::StringList lines;
  fuzz::AddLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), lines);
  for (platform::StringList& list : presentation::gBacklogLists) list.Clear();
  for (int i = 0; i + 1 < lines.Count(); i += 3) {
    presentation::gBacklogLists[presentation::kBacklogText].Add(lines.At(i));
    presentation::gBacklogLists[presentation::kBacklogVoices].Add(lines.At(i + 1));
    screens::SplitSlotText(lines.At(i + 2), width);
  }
  screens::BuildBacklogLines(width, width & 3);
  return 0;
}
