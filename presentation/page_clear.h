// Clearing the message page into the backlog store.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void ClearMessagePage();

}  // namespace koru::presentation
