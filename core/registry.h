// The user's settings under the game's key and section, and the developer
// switches under the engine's own key.
#pragma once

#include <string>

namespace koru::core {

int ReadUserInt(const std::string& name, int defaultValue);
void WriteUserInt(const std::string& name, int value);
std::string ReadUserString(const std::string& name, const std::string& defaultValue);
void WriteUserString(const std::string& name, const std::string& value);
int ReadDeveloperInt(const std::string& name, int defaultValue);

}  // namespace koru::core
