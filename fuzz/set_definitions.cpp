// The set-definition expander on any lines (as a definition entry's string
// table gives them, one a line), as the sprite set and then the background set.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_lines.h"
#include "presentation/set_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  koru::platform::StringList lines;
  lines.Add("");  // the entry the expander does not read
  koru::fuzz::AddLines(text, lines);
  koru::presentation::ExpandSetDefinition(lines, 0);
  koru::presentation::ExpandSetDefinition(lines, 1);
  return 0;
}
