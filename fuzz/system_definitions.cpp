// The "_system" and "_sys_mes" definition readers on any lines (one a line, as
// the entry's string table gives them), then the extended volume page built
// from what they set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/definition_reader.h"
#include "state/config_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    koru::core::ApplySysMesLine(line);
    koru::core::ApplySystemLine(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  koru::state::gConfig.extendedVolumes = 1;
  koru::core::ApplyExtendedVolumeItems();
  return 0;
}
