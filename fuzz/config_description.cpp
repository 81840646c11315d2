// The record writer's description parser on any text, and the record reader on
// any bytes. A description that builds must describe and build again to the
// same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "state/config_description.h"
#include "state/config_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> record;
  koru::state::DescriptionError error;
  if (koru::state::BuildConfigRecord(text, &record, &error)) {
    const std::string description = koru::state::DescribeConfigRecord(record.data());
    std::vector<uint8_t> again;
    if (!koru::state::BuildConfigRecord(description, &again, &error)) std::abort();
    if (koru::state::DescribeConfigRecord(again.data()) != description) std::abort();
  } else if (error.line < 1) {
    std::abort();
  }
  koru::state::ApplyConfigRecord(data, size);
  return 0;
}
