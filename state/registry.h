// The user's settings under the game's key and section, and the developer
// switches under the engine's own key, kept in the settings store
// (platform/settings_store.h) in place of the registry.
#pragma once

#include <string>

namespace koru::state {

// The developer key and its section, which hold "KR_LOG_INIT", "KR_LOG_ERR" and
// "KR_LOG_SEQ".
inline constexpr char kDeveloperKey[] = "Fernwright";
inline constexpr char kDeveloperSection[] = "KORU";

// Values under the user key gRegistryKey, section gRegistrySection (both from
// the configuration record, state/config_record.h). A missing value, or an
// integer whose text is not a whole number, reads as the default; a failed
// write is silent, as the registry's was.
int ReadUserInt(const std::string& name, int defaultValue);
void WriteUserInt(const std::string& name, int value);
std::string ReadUserString(const std::string& name, const std::string& defaultValue);
void WriteUserString(const std::string& name, const std::string& value);

// Integer values under the developer key; nothing in the engine writes them.
int ReadDeveloperInt(const std::string& name, int defaultValue);

}  // namespace koru::state
