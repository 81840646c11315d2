/*
 * Every reader here answers the default its caller passes, and every writer drops its value, so
 * settings never change during a run.
 */
#include "core/registry.h"

namespace koru::core {

int ReadUserInt(const std::string&, int defaultValue) { return defaultValue; }
// A value written here never comes back from a later read.
void WriteUserInt(const std::string&, int) {}
std::string ReadUserString(const std::string&, const std::string& defaultValue) { return defaultValue; }
void WriteUserString(const std::string&, const std::string&) {}
int ReadDeveloperInt(const std::string&, int defaultValue) { return defaultValue; }

}  // namespace koru::core
