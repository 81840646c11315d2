/*
 * Shows a blocking startup message: the text is recorded, echoed to stderr when the backend is
 * headless, and drawn as up to five centred lines on a grey box. The call then waits for a key, so
 * the caller continues only after the user has seen it.
 */
#include "screens/message_box.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_input.h"
#include "platform/kit_text.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "state/config_record.h"

namespace koru::screens {
namespace {

// SplitLines cuts at most four times, so a fifth line keeps any newlines that remain in the text.
constexpr int kMaxLines = 5;
constexpr uint32_t kBoxColour = 0x808080;
constexpr uint32_t kTextColour = 0xFFFFFF;
// Room left and right of the widest line inside the box.
constexpr int kBoxMargin = 40;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (static_cast<int>(lines.size()) < kMaxLines - 1) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

void ShowStartupMessageBox(const std::string& text) {
  gShownStartupMessages.Add(text);
  if (platform::CurrentBackend().IsHeadless()) {
    // Nobody sees the screen: say it where a person running without a display looks.
    std::fprintf(stderr, "%s\n", platform::SjisToUtf8(text).value_or(text).c_str());
  }
  platform::KitClearScreen();
  platform::KitSetDefaultFontSize(24);
  const std::vector<std::string> lines = SplitLines(text);
  const int n = static_cast<int>(lines.size());
  const int w = state::gScreenWidth;
  const int h = state::gScreenHeight;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, platform::KitMeasureText(line));
  // The box is capped at the screen width, so an over-long line can run past the box's edges.
  const int boxWidth = std::min(w, widest + 2 * kBoxMargin);
  const int boxLeft = (w - boxWidth) / 2;
  // The box and the lines share one layout. For example, with n = 2 and h = 480 the box spans y
  // 180 to 320, and lines go at 210 and 240, 30 pixels apart.
  platform::KitDrawBox(boxLeft, h / 2 - 30 - 15 * n, boxLeft + boxWidth, h / 2 + 15 * n + 50, kBoxColour, 1);
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    platform::KitDrawText((w - platform::KitMeasureText(line)) / 2, h / 2 - 15 * n + 30 * i, line, kTextColour);
  }
  platform::KitPresentScreen();
  // Blocks until a key is pressed.
  platform::KitWaitForKey();
}

}  // namespace koru::screens
