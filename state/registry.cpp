/*
 * Forwards each call to the settings store. User values go under gRegistryKey and
 * gRegistrySection, which are read afresh on every call, so a change to them applies to the next
 * call. Developer integers are read under the fixed kDeveloperKey and kDeveloperSection, and
 * nothing here writes them.
 */
#include "state/registry.h"

#include "platform/settings_store.h"
#include "state/config_record.h"

namespace koru::state {

int ReadUserInt(const std::string& name, int defaultValue) {
  return platform::ReadSettingInt(gRegistryKey, gRegistrySection, name, defaultValue);
}

void WriteUserInt(const std::string& name, int value) {
  platform::WriteSettingInt(gRegistryKey, gRegistrySection, name, value);
}

std::string ReadUserString(const std::string& name, const std::string& defaultValue) {
  return platform::ReadSettingString(gRegistryKey, gRegistrySection, name, defaultValue);
}

void WriteUserString(const std::string& name, const std::string& value) {
  platform::WriteSettingString(gRegistryKey, gRegistrySection, name, value);
}

int ReadDeveloperInt(const std::string& name, int defaultValue) {
  return platform::ReadSettingInt(kDeveloperKey, kDeveloperSection, name, defaultValue);
}

}  // namespace koru::state
