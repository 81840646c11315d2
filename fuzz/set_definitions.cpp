// The set-definition expander on any lines (as a definition entry's string
// table gives them, one a line), as the sprite set and then the background set.
#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/set_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  koru::platform::StringList lines;
  lines.Add("");  // the entry the expander does not read
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.Add(std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  koru::presentation::ExpandSetDefinition(lines, 0);
  koru::presentation::ExpandSetDefinition(lines, 1);
  return 0;
}
