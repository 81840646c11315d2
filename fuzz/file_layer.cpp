// Path resolution and stream reads through the archive-first file layer. The
// input is a kit-format archive (stored and packed entries, any damage),
// placed in a data folder as kr_se.kru beside loose files, then the paths to
// open, one a line, after a NUL. Each path is read whole and through a
// stream with seeks; both must give the same bytes, inside the entry's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/kit_file.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"

using namespace koru;
using namespace koru::resources;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzz::InScratchFolder here;
  std::filesystem::create_directories("kr_se/sub");
  std::ofstream("kr_se/loose.bin") << "a loose file";
  std::ofstream("kr_se/sub/B.WAV") << "deeper";
  std::ofstream("plain.txt") << "plain";
  platform::KitSetArchiveExtension("KRU");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::InScratchFolder here;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  // Packed entries are unpacked when opened; a small archive keeps that small.
  const std::string_view archive = input.substr(0, std::min<std::size_t>(nul, 4096));
  const std::string_view paths = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  ResetFileLayer();
  std::ofstream("kr_se.kru", std::ios::binary | std::ios::trunc)
      .write(archive.data(), static_cast<std::streamsize>(archive.size()));

  std::vector<std::string> list = {"kr_se\\A.WAV", "kr_se\\loose.bin", "kr_se\\sub\\b.wav", "plain.txt"};
  for (std::size_t start = 0; start < paths.size() && list.size() < 16;) {
    const std::size_t end = std::min(paths.find('\n', start), paths.size());
    list.emplace_back(paths.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& path : list) {
    const std::optional<std::vector<uint8_t>> whole = ReadWholeFile(path);
    const FileStreamHandle h = OpenFileStream(path);
    if (!h) continue;
    SeekFileStream(h, 0, 2);
    const int64_t size = TellFileStream(h);
    if (size < 0 || (whole && static_cast<int64_t>(whole->size()) != size)) __builtin_trap();
    // Backwards through the stream in pieces, then a read past the end.
    std::vector<uint8_t> back(static_cast<std::size_t>(std::min<int64_t>(size, 1 << 16)));
    for (int64_t at = static_cast<int64_t>(back.size()); at > 0;) {
      const int64_t piece = std::min<int64_t>(at, 7);
      at -= piece;
      SeekFileStream(h, at, 0);
      if (ReadFileStream(back.data() + at, 1, static_cast<std::size_t>(piece), h) != piece) __builtin_trap();
    }
    if (whole && !std::equal(back.begin(), back.end(), whole->begin())) __builtin_trap();
    SeekFileStream(h, 1, 2);
    uint8_t byte;
    if (ReadFileStream(&byte, 1, 1, h) != 0 || IsFileStreamAtEnd(h) != -1) __builtin_trap();
    CloseFileStream(h);
  }
  FindResult found;
  for (const char* pattern : {"kr_se\\*", "kr_se\\sub\\*.WAV", "*"}) {
    const int find = FindFirstInPath(pattern, &found);
    if (find == -1) continue;
    for (int n = 0; n < 64 && FindNextInPath(find, &found) == 0; ++n) {
    }
    CloseFindInPath(find);
  }
  if (OpenFileStreamCount() != 0) __builtin_trap();
  return 0;
}
