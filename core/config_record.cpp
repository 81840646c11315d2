/*
 * Reads the configuration record. LoadSettings enters the data folder when it exists, reads up to
 * 4096 bytes of _CONFIG.KRU, and sets the window title and the game screen size from it.
 */
#include "core/config_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/sjis.h"

namespace koru::core {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "ハルシオン" in Shift-JIS; on disk the folder carries its UTF-8 name.
constexpr char kDataFolderSjis[] = "\x83\x6E\x83\x8B\x83\x56\x83\x49\x83\x93";

}  // namespace

bool LoadSettings() {
  const std::string dataFolder = platform::SjisPathToUtf8(kDataFolderSjis);
  // A failed change of folder is reported the same way as a missing record.
  if (IsFolder(dataFolder) && ::chdir(dataFolder.c_str()) != 0) return true;
  std::FILE* f = std::fopen("_CONFIG.KRU", "rb");
  if (!f) return true;
  std::vector<unsigned char> record(4096, 0);
  const std::size_t got = std::fread(record.data(), 1, record.size(), f);
  std::fclose(f);
  (void)got;  // a short record reads as zero-filled
  // Little-endian signed 16 bits: bytes 0x80, 0x02 give 640.
  auto i16 = [&](int off) { return static_cast<int16_t>(record[off] | (record[off + 1] << 8)); };
  // Stops at the first zero byte or after width bytes, so a title that fills all 64 bytes needs no
  // terminator.
  auto text = [&](int off, int width) {
    std::string s;
    for (int i = 0; i < width && record[off + i]; ++i) s += static_cast<char>(record[off + i]);
    return s;
  };
  gWindowTitle = text(0x40, 64);
  static const int kPresets[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
  const int preset = record[0x208];
  // Preset bytes 0 to 3 pick a fixed size; any other value takes the width and height stored at
  // 0x200 and 0x202.
  if (preset < 4) {
    gScreenWidth = kPresets[preset][0];
    gScreenHeight = kPresets[preset][1];
  } else {
    gScreenWidth = i16(0x200);
    gScreenHeight = i16(0x202);
  }
  return false;
}

}  // namespace koru::core
