// Whole frames compared with reference pictures kept in tests/data/. With the
// environment variable KORU_UPDATE_REFERENCES set, the frame is written as the
// new reference instead (look at it before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_window.h"

namespace koru::test {

// Compares the back buffer with tests/data/<folder>/<name>.png, pixel for pixel.
inline void ExpectBackBufferMatches(const std::string& folder, const std::string& name) {
  const auto& b = platform::BackBuffer();
  const std::string path = std::string(KORU_SOURCE_DIR) + "/tests/data/" + folder + "/" + name + ".png";
  if (std::getenv("KORU_UPDATE_REFERENCES")) {
    ASSERT_TRUE(platform::WritePng(path, b.pixels.data(), b.width, b.height)) << path;
    return;
  }
  std::vector<uint32_t> reference;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPng(path, &reference, &w, &h)) << path;
  ASSERT_EQ(w, b.width) << name;
  ASSERT_EQ(h, b.height) << name;
  int differing = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) differing += reference[i] != b.pixels[i];
  EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ";
}

}  // namespace koru::test
