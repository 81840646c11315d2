#include "platform/settings_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/fresh_state.h"
#include "platform/instance_lock.h"
#include "platform/regular_file.h"
#include "platform/sjis.h"

namespace koru::platform {
namespace {

std::string gFolderOverride;
KORU_PROCESS_WIDE(SettingsFolder, "a test's folder, which the test program sets before each test", gFolderOverride);

// Beside the settings file, the lock its writes take.
constexpr char kWriteLockSuffix[] = ".write.lock";

// Bytes escaped in section and value names besides control bytes and "%".
constexpr std::string_view kNameSpecials = "=[];#";
// File names keep only these ASCII bytes as they are.
bool IsPlainFileNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ' ' || c == '+' || c == '(' || c == ')';
}

void AppendEscaped(std::string* out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out->push_back('%');
  out->push_back(kHex[c >> 4]);
  out->push_back(kHex[c & 15]);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One Shift-JIS character as UTF-8, only when it converts back to the same
// bytes (CP932 has characters with two codes; the second of those is escaped).
bool CharToUtf8(std::string_view ch, std::string* out) {
  const auto utf8 = SjisToUtf8(ch);
  if (!utf8 || utf8->empty()) return false;
  const auto back = Utf8ToSjis(*utf8);
  if (!back || *back != ch) return false;
  *out += *utf8;
  return true;
}

std::string Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::string EncodeName(std::string_view sjis) { return EncodeSettingText(sjis, kNameSpecials); }

bool NameMatches(std::string_view fileText, std::string_view sjisName) {
  std::string decoded;
  return DecodeSettingText(fileText, &decoded) && SjisEqualsNoCase(decoded, sjisName);
}

// The file's lines; an absent file has none. nullopt when the file is there
// but could not be read: that is not an empty file.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::vector<uint8_t> bytes;
  const FileRead read = ReadRegularFile(path, &bytes);
  if (read == FileRead::Failed) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::string line(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// The section's name when the line is a section header.
bool SectionHeader(std::string_view line, std::string* name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(std::string_view(t).substr(1, t.size() - 2));
  return true;
}

// Name and value of an entry line.
bool Entry(std::string_view line, std::string* name, std::string* value) {
  const std::string t = Trim(line);
  if (t.empty() || IsComment(t) || t.front() == '[') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *name = Trim(std::string_view(t).substr(0, eq));
  *value = Trim(std::string_view(t).substr(eq + 1));
  return true;
}

// The raw (file) text of a value, or false when it is not there.
bool FindValue(std::string_view key, std::string_view section, std::string_view name, std::string* raw) {
  const std::optional<std::vector<std::string>> lines = ReadLines(SettingsFilePath(key));
  if (!lines) return false;
  bool inSection = false;
  for (const std::string& line : *lines) {
    std::string s;
    std::string n;
    std::string v;
    if (SectionHeader(line, &s)) {
      inSection = NameMatches(s, section);
    } else if (inSection && Entry(line, &n, &v) && NameMatches(n, name)) {
      *raw = v;
      return true;
    }
  }
  return false;
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      const std::string part = folder.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The value put into the file at `path` as it now stands, and the file
// replaced by the result.
bool Replace(const std::string& path, std::string_view section, std::string_view name, const std::string& rawValue) {
  std::optional<std::vector<std::string>> read = ReadLines(path);
  if (!read) {
    // Writing now would put this one value in place of every other one.
    std::fprintf(stderr, "koru: %s cannot be read (%s); the setting is not written\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::vector<std::string>& lines = *read;
  const std::string entryLine = EncodeName(name) + "=" + rawValue;

  // Find the section, then the value inside it, or the place for a new value:
  // after the section's last entry, so blank lines before the next section stay.
  std::size_t sectionAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string s;
    if (SectionHeader(lines[i], &s) && NameMatches(s, section)) {
      sectionAt = i;
      break;
    }
  }
  if (sectionAt == lines.size()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + EncodeName(section) + "]");
    lines.push_back(entryLine);
  } else {
    std::size_t insertAt = sectionAt + 1;
    bool replaced = false;
    for (std::size_t i = sectionAt + 1; i < lines.size(); ++i) {
      std::string s;
      std::string n;
      std::string v;
      if (SectionHeader(lines[i], &s)) break;
      if (Entry(lines[i], &n, &v)) {
        if (NameMatches(n, name)) {
          lines[i] = entryLine;
          replaced = true;
          break;
        }
        insertAt = i + 1;
      }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entryLine);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return WriteFileAtomically(path, text);
}

bool WriteRaw(std::string_view key, std::string_view section, std::string_view name, const std::string& rawValue) {
  const std::string folder = SettingsFolder();
  if (folder.empty() || !MakeFolders(folder)) return false;
  const std::string path = SettingsFilePath(key);
  if (path.empty()) return false;
  // Copies of the game in other data folders write this file too: each reads
  // it and puts the new one in its place holding the lock alone, so that no
  // copy's value goes between another's read and its replacement.
  bool written = false;
  if (!RunHoldingLock(path + kWriteLockSuffix, [&] { written = Replace(path, section, name, rawValue); })) {
    std::fprintf(stderr, "koru: the setting is not written to %s\n", path.c_str());
    return false;
  }
  return written;
}

}  // namespace

std::string EncodeSettingText(std::string_view sjis, std::string_view alsoEscape) {
  std::string out;
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t n = SjisCharLength(sjis, i);
    const auto c = static_cast<unsigned char>(sjis[i]);
    const bool edge = i == 0 || i + n == sjis.size();
    if (n == 1 && c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '%' || alsoEscape.find(static_cast<char>(c)) != std::string_view::npos ||
          ((c == ' ' || c == '\t') && edge)) {
        AppendEscaped(&out, c);
      } else {
        out.push_back(static_cast<char>(c));
      }
    } else if (!CharToUtf8(sjis.substr(i, n), &out)) {
      for (std::size_t k = 0; k < n; ++k) AppendEscaped(&out, static_cast<unsigned char>(sjis[i + k]));
    }
    i += n;
  }
  return out;
}

bool DecodeSettingText(std::string_view text, std::string* sjis) {
  std::string out;
  std::string run;  // UTF-8 between escapes
  auto flush = [&]() {
    if (run.empty()) return true;
    const auto converted = Utf8ToSjis(run);
    if (!converted) return false;
    out += *converted;
    run.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      if (!flush()) return false;
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      run.push_back(text[i]);
    }
  }
  if (!flush()) return false;
  *sjis = std::move(out);
  return true;
}

std::string SettingsFolder() {
  if (!gFolderOverride.empty()) return gFolderOverride;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return std::string(x) + "/koru";
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.config/koru";
  return "";
}

void SetSettingsFolderForTests(std::string folder) { gFolderOverride = std::move(folder); }

std::string SettingsFilePath(std::string_view key) {
  const std::string folder = SettingsFolder();
  if (folder.empty()) return "";  // no home to keep settings in: nothing is read or written
  std::string name;
  if (key.empty()) name = "%";  // no encoded key is a lone "%"
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t n = SjisCharLength(key, i);
    auto c = static_cast<unsigned char>(key[i]);
    if (n == 1 && c < 0x80) {
      // Keys differing only in case share a file, as registry keys do.
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
      if (IsPlainFileNameByte(c) && !(i == 0 && c == '.')) {
        name.push_back(static_cast<char>(c));
      } else {
        AppendEscaped(&name, c);
      }
    } else if (!CharToUtf8(key.substr(i, n), &name)) {
      for (std::size_t k = 0; k < n; ++k) AppendEscaped(&name, static_cast<unsigned char>(key[i + k]));
    }
    i += n;
  }
  return folder + "/" + name + ".ini";
}

int TidySettingsFile(std::string_view key) {
  const std::string path = SettingsFilePath(key);
  if (path.empty()) return 0;
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  // The folder is made for the lock: a copy that starts later must meet it.
  if (!MakeFolders(folder)) return 0;
  int removed = 0;
  HoldSharedLock(path + ".lock", [&] {
    removed = RemoveLeftoverTemporaries(folder, [&name](std::string_view target) { return target == name; });
  });
  return removed;
}

int ReadSettingInt(std::string_view key, std::string_view section, std::string_view name, int defaultValue) {
  std::string raw;
  if (!FindValue(key, section, name, &raw)) return defaultValue;
  std::string_view digits = raw;
  // Decimal with an optional sign; anything else in the text makes it no number.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return defaultValue;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return defaultValue;
  return value;
}

std::string ReadSettingString(std::string_view key, std::string_view section, std::string_view name,
                              std::string_view defaultValue) {
  std::string raw;
  std::string value;
  if (!FindValue(key, section, name, &raw) || !DecodeSettingText(raw, &value)) return std::string(defaultValue);
  return value;
}

bool WriteSettingInt(std::string_view key, std::string_view section, std::string_view name, int value) {
  return WriteRaw(key, section, name, std::to_string(value));
}

bool WriteSettingString(std::string_view key, std::string_view section, std::string_view name,
                        std::string_view value) {
  return WriteRaw(key, section, name, EncodeSettingText(value, ""));
}

}  // namespace koru::platform
