// Opening an address in the user's web browser through the desktop's opener
// ("xdg-open"), run from an argument vector: no shell ever reads the address.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace koru::platform {

// The argument vector that opens `address`: {"xdg-open", address} for an
// address that begins with "http://" or "https://" (either case). Script lines
// cannot hold "//" (it starts a comment), so an address written without a
// scheme ("www.example.org/page", beginning with a letter or digit) opens as
// "http://" + it. Any other scheme, and control bytes anywhere, are refused
// (empty).
std::vector<std::string> WebOpenArguments(std::string_view address);

// Starts the opener without waiting for it. 0 when it was started; -1 when the
// address is refused, the backend is headless (nothing is opened from tests)
// or the opener could not be started.
int KitOpenWebAddress(std::string_view address);
// The argument vector of the last address accepted (started or, headless,
// only asked for); empty before the first.
const std::vector<std::string>& KitLastWebOpen();

}  // namespace koru::platform
