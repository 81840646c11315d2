// The background layer's colour names: "S" followed by three or four characters
// is a plain colour, never a picture, whatever the characters are.
#pragma once

#include <string_view>

namespace koru::presentation {

// `key` as the background and overlay read it (a background's name upper-cased).
inline bool IsColourText(std::string_view key) { return key.size() >= 4 && key.size() <= 5 && key[0] == 'S'; }

}  // namespace koru::presentation
