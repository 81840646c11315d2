// Shared fixtures of the archive and picture tests: a fresh data folder as the
// current directory, small files, PNG bytes and running the packer command.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/kit_file.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"
#include "support/scratch_folder.h"

extern char** environ;

namespace koru::test {

namespace fs = std::filesystem;

// A new empty folder made the current directory (the data folder) for the
// test's lifetime, with a clean file layer that the kit's loaders read through
// and the engine's archive extension.
struct TempDataFolder {
  fs::path previous = fs::current_path();
  fs::path root;
  fs::path data;

  explicit TempDataFolder(const std::string& dataName = "data") {
    std::string pattern = (fs::temp_directory_path() / "koru-res-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    data = root / dataName;
    fs::create_directories(data);
    fs::current_path(data);
    resources::ResetFileLayer();
    resources::UseFileLayerForKitLoads();
    platform::KitSetArchiveExtension("KRU");
  }
  ~TempDataFolder() {
    resources::ResetFileLayer();
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// BGRA pixels from a function of (x, y) answering 0xAARRGGBB.
inline std::vector<uint8_t> MakePixels(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  std::vector<uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* p = px.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
      p[3] = static_cast<uint8_t>(c >> 24);
    }
  }
  return px;
}

// PNG file bytes of BGRA pixels (alpha kept).
inline std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bgra, int width, int height) {
  return platform::EncodePngBytes(bgra, width, height);
}

// JPEG file bytes of a w x h picture in a flat grey, baseline or progressive.
inline std::vector<uint8_t> EncodeJpeg(int w, int h, bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<std::size_t>(w) * 3, 200);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// A small JPEG whose frame header then claims w x h: libjpeg decodes a
// cut-short picture as grey, so the claim alone makes a picture of that size
// from about 600 bytes.
inline std::vector<uint8_t> JpegClaiming(uint16_t w, uint16_t h, bool progressive = true) {
  std::vector<uint8_t> b = EncodeJpeg(16, 16, progressive);
  const uint8_t frameMarker = progressive ? 0xC2 : 0xC0;
  for (std::size_t i = 0; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == frameMarker) {
      b[i + 5] = static_cast<uint8_t>(h >> 8);
      b[i + 6] = static_cast<uint8_t>(h);
      b[i + 7] = static_cast<uint8_t>(w >> 8);
      b[i + 8] = static_cast<uint8_t>(w);
      break;
    }
  }
  return b;
}

// A frame of a picture sequence, 8 x 8 of one colour, as "kr_jpg/NAME" in
// `folder` (the loader reads a picture by its contents, whatever its name says).
inline void WriteFrameFile(const fs::path& folder, const std::string& name, uint32_t rgb) {
  WriteBytes(folder / "kr_jpg" / name, EncodePng(MakePixels(8, 8, [rgb](int, int) { return 0xFF000000u | rgb; }), 8, 8));
}

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs the packer command with an argument vector (no shell) and collects its output.
inline ToolRun RunPacker(const std::vector<std::string>& args) {
  const std::string tool = std::string(KORU_TOOLS_DIR) + "/kru-pack";
  const fs::path log = ScratchFolder() / "kru-pack.log";
  std::vector<std::string> all{tool};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ToolRun run;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  const std::vector<uint8_t> out = ReadBytes(log);
  run.output.assign(out.begin(), out.end());
  fs::remove(log);
  return run;
}

}  // namespace koru::test
