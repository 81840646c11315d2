/*
 * Splits script parameter text into fields separated by ',' or ':', reads numbers in decimal or
 * '$' hexadecimal, and copies one ':'-headed section out of a definition list. The single-field
 * getters share FindField and differ only in what they answer for an absent field. GetParamFields
 * splits in its own loop.
 */
#include "resources/param_fields.h"

#include <optional>

#include "platform/sjis.h"

namespace koru::resources {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == ',' || c == ':'; }

// These outcomes let callers tell empty text, text of blanks only and an absent field apart.
enum class FieldLookup { kEmptyText, kBlankText, kMissing, kFound };

struct FieldResult {
  FieldLookup lookup;
  std::string_view field;
};

// Blanks are skipped only before field 0; blanks inside fields are kept. Example: " A,B:C" with n
// = 2 gives "C".
FieldResult FindField(std::string_view text, int n) {
  if (text.empty()) return {FieldLookup::kEmptyText, {}};
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos == text.size()) return {FieldLookup::kBlankText, {}};
  if (n < 0) return {FieldLookup::kMissing, {}};
  for (int seen = 0; seen < n; ++seen) {
    while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
    if (pos == text.size()) return {FieldLookup::kMissing, {}};
    ++pos;  // past the separator
  }
  // A separator as the last byte opens no field: "A," has no field 1.
  if (pos == text.size()) return {FieldLookup::kMissing, {}};
  std::size_t end = pos;
  while (end < text.size() && !IsSeparator(text[end])) ++end;
  return {FieldLookup::kFound, text.substr(pos, end - pos)};
}

}  // namespace

std::string GetParamField(std::string_view text, int n) {
  const FieldResult r = FindField(text, n);
  return r.lookup == FieldLookup::kFound ? std::string(r.field) : std::string();
}

// Empty fields are kept: "A,,B" gives "A", "" and "B". Blank-only text, or a count of zero or
// less, gives no fields.
std::vector<std::string> GetParamFields(std::string_view text, int count) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  while (pos < text.size() && static_cast<int>(fields.size()) < count) {
    std::size_t end = pos;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    fields.emplace_back(text.substr(pos, end - pos));
    if (end == text.size()) break;
    pos = end + 1;  // a separator as the last byte opens no field
  }
  return fields;
}

std::string GetParamFieldOrEol(std::string_view text, int n) {
  const FieldResult r = FindField(text, n);
  switch (r.lookup) {
    case FieldLookup::kFound: return std::string(r.field);
    case FieldLookup::kBlankText: return std::string();
    // Reached for empty text and for a missing field, while text of blanks only answers an empty
    // string.
    default: return "_EOL_";
  }
}

int32_t GetParamFieldNumber(std::string_view text, int n) {
  const FieldResult r = FindField(text, n);
  // An absent field reads as 0.
  return r.lookup == FieldLookup::kFound ? ParseScriptNumber(r.field) : 0;
}

// Examples: "$1F" gives 31, "-$10" gives -16, and "12AB" gives 12 because decimal stops at A. A
// '$' with no digits after it gives 0.
int32_t ParseScriptNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  bool negative = false;
  bool hex = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  if (pos < text.size() && text[pos] == '$') {
    hex = true;
    ++pos;
  }
  // A decimal number needs a digit right away, so "-" or "-X" gives 0.
  if (!hex && (pos == text.size() || text[pos] < '0' || text[pos] > '9')) return 0;
  // Unsigned arithmetic: the number wraps at 32 bits as the engine's always has,
  // without the undefined behaviour of signed overflow.
  uint32_t value = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (hex && c >= 'a' && c <= 'f') {  // the text is read as upper case
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16u : 10u) + digit;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Lines before any ':' line are ignored. The first line equal to header starts the section, and
// the next ':' line stops reading, so only that section is read. Upper-cased, non-empty lines are
// appended to `lines` without clearing it. Answers true for a found header even if its section is
// empty.
bool ReadDefinitionSection(const platform::StringList& definition, const std::string& header,
                           std::vector<std::string>& lines) {
  bool found = false;
  bool inside = false;
  for (const std::string& raw : definition.items) {
    // The header is compared with the converted line, so it must be given in the form SjisToUpper
    // produces.
    const std::string line = platform::SjisToUpper(raw);
    if (!line.empty() && line[0] == ':') {
      if (inside) break;
      inside = line == header;
      found = found || inside;
      continue;
    }
    if (inside && !line.empty()) lines.push_back(line);
  }
  return found;
}

}  // namespace koru::resources
