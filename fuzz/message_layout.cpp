// Message texts of any bytes through the page layout (with and without pre-wrap),
// the backlog's text entry and the instant renderer. The first byte picks the
// options and the window width; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "presentation/backlog_store.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "presentation/page_clear.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool ready = [] {
    platform::UseHeadlessBackend();
    state::gFontSize = 4;
    presentation::SetGlyphCellSize();
    presentation::gGlyphAtlas.assign(static_cast<std::size_t>(presentation::kGlyphAtlasCells) *
                                         presentation::gGlyphCellBytes, 0x40);
    state::gRubySize = 5;
    return true;
  }();
  (void)ready;
  if (size == 0 || size > 4096) return 0;
  const uint8_t options = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  state::gConfig.indentMode = options & 1;
  state::gConfig.preWrapText = (options >> 1) & 1;
  state::gConfig.clickWaitMode = (options >> 2) & 1;
  auto& s = state::gVarBankS;
  s[state::SysSlot::TextWindow + 8] = (options >> 3) % 24;  // characters per line, 0 included
  s[state::SysSlot::TextWindow + 9] = 3;
  s[state::SysSlot::TextWindow + 10] = 16;
  s[state::SysSlot::TextWindow + 11] = 20;
  presentation::gTextSizeMode = 0;
  presentation::ClearMessagePage();
  presentation::gPendingMessage = text;
  presentation::LayoutPendingMessage();
  presentation::PreWrapText(text, (options >> 3) % 24, options & 1);
  std::string voices;
  platform::StringList lines;
  lines.Add(text);
  presentation::BacklogTextEntry(lines, voices);
  presentation::RenderTextLinesInstant(0xFFFFFF, lines);
  presentation::gTextSizeMode = 0;
  presentation::ClearMessagePage();
  return 0;
}
