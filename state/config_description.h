// The readable text form of the configuration record, for game makers: one
// `field = value` a line, field names as in gConfig (state/config_record.h).
// The record writer (tools/kru-record) turns it into "_CONFIG.KRU"; the format
// is described in README.md. Both directions go through the one field table
// (state/config_fields.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace koru::state {

struct DescriptionError {
  int line = 0;  // 1-based line of the description
  std::string message;
};

// Builds a record of kConfigRecordSize bytes from a UTF-8 description. Fields
// not named stay 0. On the first error answers false with the line and what is
// wrong; `record` is then unspecified.
bool BuildConfigRecord(std::string_view description, std::vector<uint8_t>* record, DescriptionError* error);

// A description of a record (kConfigRecordSize bytes) that builds the same
// record again: every element that is not all zero, one a line.
std::string DescribeConfigRecord(const uint8_t* record);

}  // namespace koru::state
