// Pictures that LoadPicture finds: PNG files packed into a kit-format
// "kr_pg.kru" in the current folder (the kit's archive extension set to the
// engine's). Read the archive indexes afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_file.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"
#include "resources/kit_archive_writer.h"

namespace koru::test {

struct PngPicture {
  std::string name;  // as LoadPicture looks it up (upper case)
  int width = 1;
  int height = 1;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB; written opaque
};

// `files` go in as they are, beside the pictures (an entry "NAME.png" is read by
// its contents, whatever they are). `archive` names one of the numbered
// siblings in place of "kr_pg.kru".
inline void WritePngArchive(const std::vector<PngPicture>& pictures,
                            std::vector<resources::KitArchiveFile> files = {},
                            const std::string& archive = "kr_pg.kru") {
  const std::filesystem::path scratch = std::filesystem::current_path() / "png-scratch.png";
  for (const PngPicture& p : pictures) {
    ASSERT_TRUE(platform::WritePng(scratch.string(), p.pixels.data(), p.width, p.height)) << p.name;
    std::ifstream in(scratch, std::ios::binary);
    files.push_back({p.name + ".png", std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  std::filesystem::remove(scratch);
  std::string error;
  const auto built = resources::BuildKitArchive(files, {}, &error);
  ASSERT_TRUE(built) << error;
  std::ofstream(archive, std::ios::binary)
      .write(reinterpret_cast<const char*>(built->data()), static_cast<std::streamsize>(built->size()));
  // The engine's archive extension; an archive of the same name from an
  // earlier test must not be served from the open ones.
  platform::KitSetArchiveExtension("KRU");
  resources::ResetFileLayer();
}

}  // namespace koru::test
