// The per-frame input poll.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

// Reads keys and mouse once per frame; true when the input consumed the frame.
bool PollInput();

}  // namespace koru::core
