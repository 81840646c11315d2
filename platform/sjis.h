// Shift-JIS (code page 932) text as the game data holds it. Engine strings keep
// the raw bytes; these helpers walk them character by character so that a trail
// byte (which may be 0x5C "\" or an ASCII letter) is never taken for a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru::platform {

// True for a byte that starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the character starting at `pos` (1 or 2). A lead byte at
// the very end of the text counts as one byte, so a walk never reads past it.
// 0 at or past the end.
inline std::size_t SjisCharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  return IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Character code at `pos`: lead * 256 + trail for a two-byte character, else the byte.
uint16_t SjisCharCode(std::string_view text, std::size_t pos);

// Upper-cases ASCII letters only; trail bytes are left alone.
std::string SjisToUpper(std::string_view text);
// The same into `out`, whose room is reused.
void SjisToUpperInto(std::string_view text, std::string& out);

// Case-insensitive comparison of ASCII letters, character-aligned.
bool SjisEqualsNoCase(std::string_view a, std::string_view b);

// Character-aligned search: answers the byte offset of `needle` starting at a
// character boundary at or after `from`, or npos.
std::size_t SjisFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// Replaces every character-aligned occurrence of `from` with `to`.
std::string SjisReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Conversions through iconv's CP932 (which keeps 0x5C as the backslash).
// Invalid input answers nullopt.
std::optional<std::string> SjisToUtf8(std::string_view sjis);
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// Shift-JIS text for a terminal, as UTF-8: control characters, and every byte
// when the text does not convert, written as \xNN, so that no text from a game's
// data moves the terminal's cursor or changes its state.
std::string SjisForTerminal(std::string_view sjis);

// Any conversion iconv knows, by its names ("CP936", "UTF-16LE", ...).
std::optional<std::string> ConvertText(const char* toCode, const char* fromCode, std::string_view text);

// A Shift-JIS file name with "\" folder separators as a UTF-8 path with "/".
// Bytes that do not convert are kept as they are.
std::string SjisPathToUtf8(std::string_view sjis);

}  // namespace koru::platform
