// Per-user persistent settings in place of the Windows registry: one INI-style
// file per key, holding sections of named values.
//
//   $XDG_CONFIG_HOME/koru/<key>.ini (else ~/.config/koru/<key>.ini)
//   [Section]
//   NAME=value
//
// Keys, sections, names and string values are Shift-JIS in the engine and
// UTF-8 in the file (through CP932). Bytes that do not convert, and the bytes
// that would break the format ("%", "=", "[", "]", ";", "#", line ends, blanks
// at either end), are written as %XX, so every byte string comes back exactly.
// Key names come from game data: in the file name every byte that could steer
// the path ("/", "\", a leading ".", control bytes) is written as %XX, so a key
// always names one file inside the settings folder.
//
// Keys, sections and names compare without regard to ASCII case, as registry
// names do; integers are decimal text. Every write replaces the file
// atomically (platform/atomic_file.h), so a crash never loses other values,
// and a file that is there but cannot be read is never written over. Games
// that share a key (copies of one game in other data folders) write its file
// in turn: each write holds "<file>.write.lock" alone from its read of the
// file to its replacement, so no write loses another's value.
#pragma once

#include <string>
#include <string_view>

namespace koru::platform {

// The folder of the settings files: $XDG_CONFIG_HOME/koru when that is an
// absolute path, else $HOME/.config/koru; "" when neither is set.
std::string SettingsFolder();

// Tests put the files in a folder of their own; "" returns to the default.
void SetSettingsFolderForTests(std::string folder);

// The path of the file that holds `key` (Shift-JIS); "" when there is no
// settings folder (no absolute $XDG_CONFIG_HOME or $HOME).
std::string SettingsFilePath(std::string_view key);

// Removes the temporaries that writes of `key`'s file cut short by a crash
// left in the settings folder, unless another game that shares the key runs:
// its writes may be under way. Every game of the key holds the lock file
// beside it ("<file>.lock", shared) until its run ends, and only the first of
// them to start tidies. Answers how many went.
int TidySettingsFile(std::string_view key);

// A missing value, or one that is not a whole decimal number in the 32-bit
// range ("12x" is not 12), reads as the default.
int ReadSettingInt(std::string_view key, std::string_view section, std::string_view name, int defaultValue);
// A missing value, or one that cannot be turned back into Shift-JIS, reads as
// the default.
std::string ReadSettingString(std::string_view key, std::string_view section, std::string_view name,
                              std::string_view defaultValue);

// False when the value could not be stored; the file then keeps its old
// contents. A file that exists but cannot be read (a read error, no
// descriptor left, not a regular file), and a write lock that cannot be used
// safely (a link, not a regular file), refuse the write, with a line on
// standard error, rather than lose the values it holds.
bool WriteSettingInt(std::string_view key, std::string_view section, std::string_view name, int value);
bool WriteSettingString(std::string_view key, std::string_view section, std::string_view name,
                        std::string_view value);

// The text forms used in the file, exposed for tests: Encode turns Shift-JIS
// into the file's UTF-8 with %XX escapes; Decode answers false for text that
// does not convert back.
std::string EncodeSettingText(std::string_view sjis, std::string_view alsoEscape);
bool DecodeSettingText(std::string_view text, std::string* sjis);

}  // namespace koru::platform
