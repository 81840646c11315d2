// kru-record: the configuration record writer.
//
//   kru-record DESCRIPTION [RECORD]   writes RECORD (default "_CONFIG.KRU")
//   kru-record --describe RECORD      prints a description that rebuilds RECORD
//
// The description format is in README.md ("The configuration record").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "state/config_description.h"
#include "state/config_record.h"

namespace {

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

constexpr char kUsage[] =
    "usage: kru-record DESCRIPTION [RECORD]   write the record (default _CONFIG.KRU)\n"
    "       kru-record --describe RECORD      print a description of a record\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Describe(const std::string& path) {
  // Only the record's bytes are read, whatever the file's size: a short
  // record reads as zero-filled, as the engine reads it.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot read\n";
    return 1;
  }
  std::string bytes(koru::state::kConfigRecordSize, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    std::cerr << path << ": cannot read\n";
    return 1;
  }
  std::cout << koru::state::DescribeConfigRecord(reinterpret_cast<const uint8_t*>(bytes.data()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  if (args.size() == 2 && args[0] == "--describe") return Describe(args[1]);
  if (args.empty() || args.size() > 2 || args[0].empty() || args[0][0] == '-') return Usage();
  const std::string& input = args[0];
  const std::string output = args.size() == 2 ? args[1] : "_CONFIG.KRU";
  std::string description;
  if (!ReadFile(input, &description)) {
    std::cerr << input << ": cannot read\n";
    return 1;
  }
  std::vector<uint8_t> record;
  koru::state::DescriptionError error;
  if (!koru::state::BuildConfigRecord(description, &record, &error)) {
    std::cerr << input << ":" << error.line << ": " << error.message << "\n";
    return 1;
  }
  if (!koru::platform::WriteFileAtomically(output, std::string_view(reinterpret_cast<const char*>(record.data()),
                                                                     record.size()),
                                                  0644)) {
    std::cerr << output << ": cannot write\n";
    return 1;
  }
  return 0;
}
