// The start-up message box: a grey box of up to five centred lines drawn
// straight to the screen, waiting for a key or a click. Start-up shows its
// fatal notices with it.
#pragma once

#include <string>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::screens {

// Shows `text` (lines separated by "\n"; from the fifth on they stay one line)
// and returns after a key or click. Without a display it returns at once.
void ShowStartupMessageBox(const std::string& text);

// Every text shown, in order, for runs without a display and their tests.
inline platform::StringList gShownStartupMessages;

KORU_FRESH_STATE(MessageBox, gShownStartupMessages);

}  // namespace koru::screens
