// For the targets whose input names pictures: a headless kit with a 64 x 48
// game screen whose picture lookup finds "A" (32 x 24) and "B" (8 x 8). They
// are packed into a kit-format archive in a scratch folder that goes again
// once the archive is open (it stays open once used); the fuzzer keeps its
// own working folder for what it writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_file.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "resources/engine_archive.h"
#include "resources/file_layer.h"
#include "resources/kit_archive_writer.h"
#include "resources/picture_lookup.h"
#include "state/config_record.h"

namespace koru::fuzz {

inline std::vector<uint8_t> FlatPng(int w, int h, uint8_t shade) {
  std::vector<uint8_t> bgra(static_cast<std::size_t>(w) * h * 4, shade);
  return platform::EncodePngBytes(bgra, w, h);
}

// Made once per process; `tag` names the scratch folder.
inline bool PrepareTwoPictures(const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("koru-fuzz-" + tag + "-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string error;
  const auto archive =
      resources::BuildKitArchive({{"A.png", FlatPng(32, 24, 90)}, {"B.png", FlatPng(8, 8, 200)}}, {}, &error);
  if (!archive) std::abort();
  std::ofstream("kr_pg.kru", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
  platform::UseHeadlessBackend();
  platform::KitSetDisplayMode(64, 48, 32, 60);
  platform::KitInitialize();
  platform::KitSetArchiveExtension("KRU");
  resources::UseFileLayerForKitLoads();
  resources::LoadArchiveIndexes();
  platform::KitDeleteSoftImage(resources::LoadPicture("A"));
  fs::current_path(home);
  fs::remove_all(folder);
  state::gScreenWidth = 64;
  state::gScreenHeight = 48;
  return true;
}

}  // namespace koru::fuzz
