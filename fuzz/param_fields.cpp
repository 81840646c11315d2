// Parameter fields and numbers on any text: never a crash, and the forms agree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "resources/param_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Byte 0 gives indices -1 to 6, so a negative index is tried: 0 gives -1, 9 gives 0.
  const int n = data[0] % 8 - 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string field = koru::resources::GetParamField(text, n);
  const std::string orEol = koru::resources::GetParamFieldOrEol(text, n);
  // Unless the field is missing, both readers must give the same text, and the number read must
  // equal the field's parsed number.
  if (orEol != "_EOL_" && orEol != field) std::abort();
  if (field.size() > text.size()) std::abort();
  if (orEol != "_EOL_" && koru::resources::GetParamFieldNumber(text, n) != koru::resources::ParseScriptNumber(field)) {
    std::abort();
  }
  return 0;
}
