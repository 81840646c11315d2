// Message texts of any bytes laid out and drawn frame by frame through the cell
// drawer, with clicks that hasten, reveal and answer click waits, and through the
// text helpers (plain, centred and tagged strings, the name plate). The first
// byte picks the options; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/text_draw.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

using namespace koru;

namespace {

// Builds an action table whose actions do nothing, so commands met in the text touch no sound,
// script or screen; one string callback answers 1, the two flag callbacks answer false, and only
// the speaker name goes on to SetSpeakerName.
presentation::CellActionOps QuietOps() {
  return presentation::CellActionOps{
      [](int, const std::string&, int) {},
      [](std::string_view) { return 1; },
      [] { return false; },
      [] { return false; },
      [] {},
      [](std::string_view) {},
      [](const std::string&, int) {},
      [](const std::string&, int) {},
      presentation::SetSpeakerName,
      [](const std::string&, int, int) {},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Runs once per process: a headless 64 x 48 display, an atlas with every cell byte set to 0x40,
  // the quiet actions, and a 40 x 12 soft image that each run reuses as name plate and drawing
  // target.
  static int plate = [] {
    platform::UseHeadlessBackend();
    platform::KitSetDisplayMode(64, 48, 32, 60);
    platform::KitInitialize();
    state::gFontSize = 4;
    presentation::SetGlyphCellSize();
    presentation::gGlyphAtlas.assign(static_cast<std::size_t>(presentation::kGlyphAtlasCells) *
                                         presentation::gGlyphCellBytes, 0x40);
    state::gRubySize = 5;
    presentation::CellOps() = QuietOps();
    presentation::BuildHiraganaGraphs(0);
    return platform::KitCreateSoftImage(40, 12);
  }();
  // An empty input has no options byte; the cap keeps each run's layout and drawing short.
  if (size == 0 || size > 4096) return 0;
  const uint8_t options = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto& s = state::gVarBankS;
  // Characters per line from bits 3 to 7, zero included: options 0xFF gives 31 % 24 = 7.
  s[state::SysSlot::TextWindow + 8] = (options >> 3) % 24;
  s[state::SysSlot::TextWindow + 9] = 2;
  s[state::SysSlot::TextWindow + 10] = 16;
  s[state::SysSlot::TextWindow + 11] = (options & 4) ? 4 : 20;  // a close-up pitch below 8 too
  s[state::SysSlot::CharAppearEffect] = options & 7;
  // Bits 0 and 1 give pitches 12, 4, -4 and -12.
  state::gConfig.charPitch = 12 - (options & 3) * 8;  // negative pitches as well
  state::gConfig.namePlateWidth = 40;
  state::gConfig.namePlateCentred = options & 1;
  presentation::gNamePlateSoft = plate;
  presentation::gMessageSpeed = (options & 0x40) ? 255 : 60;
  presentation::gTextSizeMode = 0;
  presentation::ClearMessagePage();
  presentation::gPendingMessage = text;
  presentation::LayoutPendingMessage();
  // Stops after 40 frames or once the text state falls to 0; hastening falls on frames 3, 10, 17
  // and so on, clicks on frames 5, 16, 27 and 38.
  for (int frame = 0; frame < 40 && state::gTextState != 0; ++frame) {
    presentation::DrawMessageCells(200);
    if (frame % 7 == 3) presentation::HastenNextCommandCell();
    if (frame % 11 == 5) presentation::gCellClickState = presentation::kCellClickPressed;
    if ((options & 0x80) && frame == 9) presentation::FinishMessageDisplay();
  }
  presentation::DrawMessageCells(255);
  // Negative x offsets of up to -31 push the drawing partly off the image.
  presentation::DrawColouredStringToSoftImage(text, -(options & 31), 1, 0xFFFFFF, plate, state::gConfig.charPitch);
  presentation::DrawCentredTaggedString(text, -(options & 7), state::gConfig.charPitch, plate, 0xFFFFFF);
  presentation::VisibleTextLength(text);
  presentation::SetSpeakerName(text, -1);
  // Leaves the page empty so the next run starts from the same state.
  presentation::gTextSizeMode = 0;
  presentation::ClearMessagePage();
  return 0;
}
