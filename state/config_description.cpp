/*
 * Turns a line-based text description into a fixed-size config record, and a record back into such
 * text. BuildConfigRecord zeroes the record and hands each line that is neither blank nor a
 * comment to ApplyLine. ApplyLine finds the field, splits the values with SplitValues, converts
 * each to Shift-JIS text or a number, checks it and stores it with EncodePart at the part's
 * offset. A per-byte owner array makes lines that give the same bytes different values fail.
 * DescribeConfigRecord writes every non-zero element back in forms the parser reads.
 */
#include "state/config_description.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/sjis.h"
#include "state/config_fields.h"

namespace koru::state {
namespace {

// Also drops a trailing \r, so CRLF lines parse like LF lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

struct Value {
  std::string text;  // the value as written (a quoted value without its quotes)
  bool quoted = false;
};

// Returns -1 for a non-hex character, so callers test >= 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits the right-hand side at commas outside double quotes. A quoted value
// keeps its text exactly; inside it \" is a quote, \\ a backslash and \xNN a
// raw Shift-JIS byte (kept as a marker byte pair until the text is converted).
bool SplitValues(std::string_view rhs, std::vector<Value>* values, std::string* error) {
  // Each pass reads one value and then ends or steps past one comma, so a trailing comma or two
  // commas in a row add an empty value: "1," yields "1" and "".
  std::size_t i = 0;
  while (true) {
    while (i < rhs.size() && (rhs[i] == ' ' || rhs[i] == '\t')) ++i;
    Value v;
    if (i < rhs.size() && rhs[i] == '"') {
      v.quoted = true;
      ++i;
      bool closed = false;
      while (i < rhs.size()) {
        const char c = rhs[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          v.text.push_back(c);
          continue;
        }
        // A backslash as the last character leaves `closed` false and is reported as a missing
        // closing quote.
        if (i >= rhs.size()) break;
        const char e = rhs[i++];
        if (e == '"' || e == '\\') {
          v.text.push_back(e);
        } else if (e == 'x' && i + 1 < rhs.size() && HexDigit(rhs[i]) >= 0 && HexDigit(rhs[i + 1]) >= 0) {
          // A raw byte: NUL then the byte, sorted out by ToSjis (a text never holds NUL).
          v.text.push_back('\0');
          // Example: \x9F stores 0x00 then 0x9F. Both digits must be hex, in either case;
          // otherwise the escape counts as unknown.
          v.text.push_back(static_cast<char>(HexDigit(rhs[i]) * 16 + HexDigit(rhs[i + 1])));
          i += 2;
        } else {
          *error = "unknown escape in a quoted value (use \\\", \\\\ or \\xNN)";
          return false;
        }
      }
      if (!closed) {
        *error = "a quoted value has no closing quote";
        return false;
      }
      while (i < rhs.size() && (rhs[i] == ' ' || rhs[i] == '\t')) ++i;
      // Only a comma or the end may follow the closing quote and its trailing blanks.
      if (i < rhs.size() && rhs[i] != ',') {
        *error = "text after a quoted value (separate values with commas)";
        return false;
      }
    } else {
      const std::size_t start = i;
      while (i < rhs.size() && rhs[i] != ',') ++i;
      // An unquoted value is trimmed and can never hold a comma, because the scan stops at the
      // first one.
      v.text = std::string(Trim(rhs.substr(start, i - start)));
      if (v.text.find('"') != std::string::npos) {
        *error = "a quote inside a value (quote the whole value)";
        return false;
      }
    }
    values->push_back(std::move(v));
    if (i >= rhs.size()) return true;
    // Shared by both branches; the quoted branch always leaves i on a comma here.
    ++i;  // past the comma
  }
}

// UTF-8 (with raw-byte markers) to Shift-JIS.
std::optional<std::string> ToSjis(const std::string& text) {
  // Plain text gathers in `run` and goes through Utf8ToSjis as one piece. Each marker pair flushes
  // the run first, so the raw byte lands in order: "A", NUL, 0x82 becomes the converted "A"
  // followed by 0x82. If any run fails to convert, the whole value fails.
  std::string out;
  std::string run;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0' && i + 1 < text.size()) {
      if (!run.empty()) {
        const auto converted = platform::Utf8ToSjis(run);
        if (!converted) return std::nullopt;
        out += *converted;
        run.clear();
      }
      out.push_back(text[++i]);
    } else {
      run.push_back(text[i]);
    }
  }
  if (!run.empty()) {
    const auto converted = platform::Utf8ToSjis(run);
    if (!converted) return std::nullopt;
    out += *converted;
  }
  return out;
}

// Decimal with an optional "-", or hexadecimal after "$" or "0x".
std::optional<int64_t> ParseNumber(std::string_view s) {
  // Reads "-$1F" as -31 and "0x10" as 16. The sign must come first, and from_chars rejects "+" or
  // a second sign. "0x" alone is parsed as decimal and fails at the x.
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Twelve decimal digits or 48 bits of hex stay far below 2^63, so neither the cast to int64 nor
  // the negation can overflow.
  if (s.empty() || s.size() > 12) return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  const auto v = static_cast<int64_t>(value);
  return negative ? -v : v;
}

// Names one value in messages: the field name, then "[e]" for a list field, then the part name
// when the field has several parts.
std::string PartLabel(const RecordField& field, int element, const FieldPart& part) {
  std::string label(field.name);
  if (field.count > 1) label += "[" + std::to_string(element) + "]";
  if (field.parts.size() > 1) label += std::string(" ") + part.name;
  return label;
}

std::string PartList(const RecordField& field) {
  std::string list;
  for (const FieldPart& p : field.parts) list += (list.empty() ? "" : ", ") + std::string(p.name);
  return list;
}

struct Line {
  int number;
  std::string_view text;
};

// One `field[index] = values` line into the record. `owner` holds the line that
// set each byte, so a byte set twice to different values is reported.
bool ApplyLine(const Line& line, std::vector<uint8_t>* record, std::vector<int>* owner, std::string* error) {
  // The first '=' splits the line, so a value may itself hold '='.
  const std::size_t eq = line.text.find('=');
  if (eq == std::string_view::npos) {
    *error = "expected \"field = value\"";
    return false;
  }
  std::string_view lhs = Trim(line.text.substr(0, eq));
  const std::string_view rhs = Trim(line.text.substr(eq + 1));

  // -1 means no element was written; the values then start at element 0.
  long index = -1;
  if (const std::size_t open = lhs.find('['); open != std::string_view::npos) {
    const std::string_view inside = lhs.substr(open + 1);
    const std::size_t close = inside.find(']');
    const std::string_view digits = close == std::string_view::npos ? inside : inside.substr(0, close);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The ']' must end the left side and hold only digits inside: "f[2]" passes, while "f[2]x",
    // "f[]", "f[ 2]" and "f[-1]" fail. A name before the bracket is trimmed, so "f [2]" also
    // works.
    if (close == std::string_view::npos || close + 1 != inside.size() || digits.empty() || ec != std::errc() ||
        end != digits.data() + digits.size() || index < 0) {
      *error = "bad element number in \"" + std::string(lhs) + "\" (write field[N] with N from 0)";
      return false;
    }
    lhs = Trim(lhs.substr(0, open));
  }
  const RecordField* field = FindRecordField(lhs);
  if (!field) {
    *error = "unknown field \"" + std::string(lhs) + "\"";
    return false;
  }
  const std::string name(field->name);
  // An index is refused on a single field even when it is 0.
  if (index >= 0 && field->count == 1) {
    *error = name + " is not a list: drop the [" + std::to_string(index) + "]";
    return false;
  }
  if (index >= field->count) {
    *error = name + " has elements 0 to " + std::to_string(field->count - 1) + ", not " + std::to_string(index);
    return false;
  }
  const int first = index < 0 ? 0 : static_cast<int>(index);

  std::vector<Value> values;
  if (rhs.empty()) {
    *error = name + " has no value";
    return false;
  }
  if (!SplitValues(rhs, &values, error)) return false;
  const std::size_t perElement = field->parts.size();
  // Values fill whole elements in part order, so a field of two parts takes 2, 4, 6 and so on.
  if (values.size() % perElement != 0) {
    *error = name + " takes " + std::to_string(perElement) + " values per element (" + PartList(*field) + "), " +
             std::to_string(values.size()) + " given";
    return false;
  }
  const std::size_t elements = values.size() / perElement;
  // For a field of 4 elements and 2 parts, f[3] = 1, 2, 3, 4 would reach element 4 and fails,
  // while f[2] with the same values fills elements 2 and 3.
  if (first + elements > field->count) {
    if (field->count == 1) {
      *error = name + " takes " + std::to_string(perElement) + (perElement == 1 ? " value" : " values") + " (" +
               PartList(*field) + "), " + std::to_string(values.size()) + " given";
    } else {
      *error = name + " has " + std::to_string(field->count) + " elements; " + std::to_string(elements) +
               " given from element " + std::to_string(first);
    }
    // An unquoted comma splits a text into extra values, which is how a one-text field with a
    // comma reaches this point.
    if (perElement == 1 && field->parts[0].type == FieldType::kText) error->append(" (quote a text holding a comma)");
    return false;
  }

  for (std::size_t k = 0; k < values.size(); ++k) {
    // Value k goes to element first + k / parts and part k % parts: with 2 parts, values 0 and 1
    // fill element `first`, values 2 and 3 the next element.
    const int element = first + static_cast<int>(k / perElement);
    const FieldPart& part = field->parts[k % perElement];
    const std::string label = PartLabel(*field, element, part);
    int64_t number = 0;
    std::string text;
    if (part.type == FieldType::kText) {
      const auto sjis = ToSjis(values[k].text);
      if (!sjis) {
        *error = label + ": the text has characters that Shift-JIS cannot hold";
        return false;
      }
      // The width is counted in Shift-JIS bytes after conversion, not in characters or UTF-8
      // bytes.
      if (sjis->size() > part.width) {
        *error = label + ": the text is " + std::to_string(sjis->size()) + " bytes in Shift-JIS; at most " +
                 std::to_string(part.width) + " fit";
        return false;
      }
      text = *sjis;
    } else {
      const auto parsed = ParseNumber(values[k].text);
      if (!parsed) {
        *error = label + ": \"" + values[k].text + "\" is not a number";
        return false;
      }
      if (*parsed < PartMinimum(part.type) || *parsed > PartMaximum(part.type)) {
        *error = label + ": " + values[k].text + " is outside " + std::to_string(PartMinimum(part.type)) + " to " +
                 std::to_string(PartMaximum(part.type));
        return false;
      }
      number = *parsed;
    }
    // The part is encoded into a zeroed scratch buffer first, so its bytes can be compared with
    // the record before anything is stored.
    uint8_t bytes[64] = {};
    EncodePart(bytes, 0, part, number, text);
    const std::size_t offset = PartOffset(*field, element, part);
    for (std::size_t b = 0; b < part.width; ++b) {
      const int earlier = (*owner)[offset + b];
      if (earlier != 0 && earlier != line.number && (*record)[offset + b] != bytes[b]) {
        *error = label + ": its bytes were already set to another value on line " + std::to_string(earlier);
        return false;
      }
    }
    // Every byte of the part is checked before any is written, so a conflict leaves the part's
    // bytes as they were.
    for (std::size_t b = 0; b < part.width; ++b) {
      (*record)[offset + b] = bytes[b];
      (*owner)[offset + b] = line.number;
    }
  }
  return true;
}

// Each Shift-JIS character is written as UTF-8 only when its lead byte is no control byte and it
// converts to UTF-8 and back to the same bytes. Otherwise each of its bytes becomes \xNN, so
// BuildConfigRecord restores the exact bytes. A quote or backslash gets a backslash in front.
std::string QuoteText(std::string_view sjis) {
  std::string out = "\"";
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t n = platform::SjisCharLength(sjis, i);
    const std::string_view ch = sjis.substr(i, n);
    const auto c = static_cast<unsigned char>(sjis[i]);
    const auto utf8 = (c >= 0x20 && c != 0x7F) ? platform::SjisToUtf8(ch) : std::nullopt;
    const auto back = utf8 ? platform::Utf8ToSjis(*utf8) : std::nullopt;
    if (back && *back == ch) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out += *utf8;
    } else {
      for (const char b : ch) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(b));
        out += hex;
      }
    }
    i += n;
  }
  return out + "\"";
}

}  // namespace

bool BuildConfigRecord(std::string_view description, std::vector<uint8_t>* record, DescriptionError* error) {
  // Starts from all zeros, so a field no line names stays 0, which is what DescribeConfigRecord
  // leaves out.
  record->assign(kConfigRecordSize, 0);
  std::vector<int> owner(kConfigRecordSize, 0);
  if (description.substr(0, 3) == "\xEF\xBB\xBF") description.remove_prefix(3);  // a UTF-8 byte-order mark
  // Counts every line, blank and comment lines too, from 1, so reported numbers match the text's
  // own lines.
  int number = 0;
  while (!description.empty()) {
    const std::size_t end = description.find('\n');
    const std::string_view raw = description.substr(0, end);
    // A last line without a newline is still read, and a final newline adds no empty line.
    description = end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
    ++number;
    const std::string_view text = Trim(raw);
    // A '#' starts a comment only at the start of the trimmed line; after a value it is part of
    // that value.
    if (text.empty() || text.front() == '#') continue;
    std::string message;
    // The first bad line stops the build, with the record holding what earlier lines and parts had
    // set.
    if (!ApplyLine({number, text}, record, &owner, &message)) {
      *error = {number, message};
      return false;
    }
  }
  return true;
}

std::string DescribeConfigRecord(const uint8_t* record) {
  std::string out;
  ConfigRecord scratch;
  for (const RecordField& field : RecordFields()) {
    for (int e = 0; e < field.count; ++e) {
      std::string values;
      bool allZero = true;
      for (std::size_t p = 0; p < field.parts.size(); ++p) {
        const FieldPart& part = field.parts[p];
        // The scratch record takes each decoded part; the reference's text is set for text parts,
        // and the number is used otherwise.
        const FieldRef ref = field.at(scratch, e, static_cast<int>(p));
        DecodePart(record, PartOffset(field, e, part), part, ref);
        if (!values.empty()) values += ", ";
        if (ref.text) {
          allZero = allZero && ref.text->empty();
          values += QuoteText(*ref.text);
        } else if (part.type == FieldType::kUInt32) {
          allZero = allZero && *ref.number == 0;
          char hex[16];
          // Written as $-hex with at least six digits, so 0x00FF00 becomes $00FF00, which
          // ParseNumber reads back.
          std::snprintf(hex, sizeof hex, "$%06X", static_cast<uint32_t>(*ref.number));
          values += hex;
        } else {
          allZero = allZero && *ref.number == 0;
          values += std::to_string(*ref.number);
        }
      }
      // An element whose parts are all 0 or empty is skipped; the zeroed start of
      // BuildConfigRecord restores it.
      if (allZero) continue;
      out += std::string(field.name);
      if (field.count > 1) out += "[" + std::to_string(e) + "]";
      out += " = " + values + "\n";
    }
  }
  return out;
}

}  // namespace koru::state
