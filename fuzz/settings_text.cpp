// The settings file's text form: any Shift-JIS bytes encode to a line-safe text
// that decodes to the same bytes, and decoding any text never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string encoded = koru::platform::EncodeSettingText(bytes, "=[];#");
  if (encoded.find_first_of("\n\r=[];#") != std::string::npos) std::abort();
  std::string decoded;
  if (!koru::platform::DecodeSettingText(encoded, &decoded) || decoded != bytes) std::abort();
  koru::platform::DecodeSettingText(bytes, &decoded);
  return 0;
}
