#include "platform/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace koru::platform {

uint16_t SjisCharCode(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (SjisCharLength(text, pos) == 2) {
    return static_cast<uint16_t>(lead * 256 + static_cast<unsigned char>(text[pos + 1]));
  }
  return lead;
}

namespace {

// Byte i of `text` as SjisToUpper leaves it; `trail` tells that the byte is the
// second of a two-byte character, and is set for the byte after.
inline char UpperAt(std::string_view text, std::size_t i, bool& trail) {
  const char c = text[i];
  if (trail) {
    trail = false;
    return c;
  }
  if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
    trail = true;
    return c;
  }
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string SjisToUpper(std::string_view text) {
  std::string out;
  SjisToUpperInto(text, out);
  return out;
}

void SjisToUpperInto(std::string_view text, std::string& out) {
  out.assign(text);
  const std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (IsSjisLeadByte(c)) {
      ++i;  // its trail byte stays as it is (a lead byte at the end has none)
    } else if (static_cast<unsigned>(c - 'a') < 26u) {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
}

// As SjisToUpper(a) == SjisToUpper(b), without making either.
bool SjisEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trailA = false, trailB = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAt(a, i, trailA) != UpperAt(b, i, trailB)) return false;
  }
  return true;
}

std::size_t SjisFind(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  std::size_t i = 0;
  while (i < from && i < text.size()) i += SjisCharLength(text, i);
  for (; i + needle.size() <= text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == needle[0] && text.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

std::string SjisReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      const std::size_t n = SjisCharLength(text, i);
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* inp = const_cast<char*>(in.data());
  std::size_t inleft = in.size();
  bool ok = true;
  while (inleft > 0) {
    char* outp = buf.data();
    std::size_t outleft = buf.size();
    const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buf.data(), buf.size() - outleft);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> ConvertText(const char* toCode, const char* fromCode, std::string_view text) {
  return Convert(toCode, fromCode, text);
}

// ASCII is its own Shift-JIS and UTF-8 (0x5C and 0x7E included, as CP932 maps
// them): most names and paths need no converter opened for them.
namespace {
bool AllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

std::optional<std::string> SjisToUtf8(std::string_view sjis) {
  if (AllAscii(sjis)) return std::string(sjis);
  return Convert("UTF-8", "CP932", sjis);
}

std::string SjisForTerminal(std::string_view sjis) {
  std::string out;
  const auto escape = [&out](unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
  };
  if (const std::optional<std::string> utf8 = SjisToUtf8(sjis)) {
    // UTF-8 bytes of characters past ASCII are all 0x80 and above: only the
    // control characters need escaping.
    for (const unsigned char c : *utf8) {
      if (c < 0x20 || c == 0x7F) escape(c);
      else out += static_cast<char>(c);
    }
    return out;
  }
  for (const unsigned char c : sjis) {
    if (c < 0x20 || c >= 0x7F) escape(c);
    else out += static_cast<char>(c);
  }
  return out;
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
  if (AllAscii(utf8)) return std::string(utf8);
  return Convert("CP932", "UTF-8", utf8);
}

std::string SjisPathToUtf8(std::string_view sjis) {
  std::string out;
  std::size_t i = 0;
  while (i < sjis.size()) {
    const std::size_t n = SjisCharLength(sjis, i);
    if (n == 1 && sjis[i] == '\\') {
      out += '/';
      ++i;
      continue;
    }
    // Convert one run up to the next separator so a bad byte spoils only itself.
    std::size_t j = i;
    while (j < sjis.size() && !(SjisCharLength(sjis, j) == 1 && sjis[j] == '\\')) j += SjisCharLength(sjis, j);
    const std::string_view run = sjis.substr(i, j - i);
    if (auto u = SjisToUtf8(run)) {
      out += *u;
    } else {
      out.append(run);
    }
    i = j;
  }
  return out;
}

}  // namespace koru::platform
