// The settings file's parser and writer on any file contents. Reading never
// fails; a write goes through and reads back, and leaves every value it did
// not write as it read before.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/settings_store.h"

using namespace koru::platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetSettingsFolderForTests(koru::fuzz::ScratchPath() + "/settings");
  // The first write makes the folder; each run then puts its file in place.
  return WriteSettingInt("Game", "Z", "Z", 0) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The first byte picks the written value's kind and name; the rest is the file.
  if (size == 0) return 0;
  const char* const names[] = {"A", "b", "NAME1", "\x96\xBC"};
  const std::string name = names[data[0] % 4];
  const bool asString = (data[0] & 4) != 0;
  std::ofstream(SettingsFilePath("Game"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

  const char* const sections[] = {"S", "s", "T", ""};
  std::string before[4][4];
  for (int s = 0; s < 4; ++s) {
    for (int n = 0; n < 4; ++n) before[s][n] = ReadSettingString("Game", sections[s], names[n], "\x01none");
    ReadSettingInt("Game", sections[s], names[s], -1);
  }
  const std::string value = asString ? std::string("v=[x];#%\n\x83\x41") : std::string("12345");
  const bool written = asString ? WriteSettingString("Game", "S", name, value) : WriteSettingInt("Game", "S", name, 12345);
  if (!written) __builtin_trap();
  if (ReadSettingString("Game", "S", name, "\x01none") != value) __builtin_trap();
  for (int s = 0; s < 4; ++s) {
    for (int n = 0; n < 4; ++n) {
      const bool same = (s == 0 || s == 1) && names[n] == name;  // sections and names compare without case
      if (!same && ReadSettingString("Game", sections[s], names[n], "\x01none") != before[s][n]) __builtin_trap();
    }
  }
  return 0;
}
