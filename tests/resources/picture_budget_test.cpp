// One budget for every picture loader: tiny files that claim pictures of
// gigabytes are refused before anything is allocated for them, whatever the
// format; within the budget every format keeps working (BMP in each of its
// layouts, packed pictures with any side the format holds).
#include <gtest/gtest.h>

#include <SDL.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "resources/packed_picture.h"
#include "resources/packed_picture_encoder.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::KitLoadSoftImageFromMemory;

void PutLe(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBe(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// The 64-byte RLE picture: file header, info header claiming w x h at 8 bits,
// two palette colours, and an end-of-picture mark.
Bytes RleBmp(int32_t w, int32_t h) {
  Bytes b(64, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe(b, 2, 64, 4);
  PutLe(b, 10, 62, 4);  // pixels after the palette
  PutLe(b, 14, 40, 4);
  PutLe(b, 18, static_cast<uint32_t>(w), 4);
  PutLe(b, 22, static_cast<uint32_t>(h), 4);
  PutLe(b, 26, 1, 2);
  PutLe(b, 28, 8, 2);
  PutLe(b, 30, 1, 4);  // RLE8
  PutLe(b, 34, 2, 4);
  PutLe(b, 46, 2, 4);  // colours used
  b[54] = 0xFF;        // palette entry 0 blue, entry 1 black
  b[62] = 0x00;
  b[63] = 0x01;  // end of picture
  return b;
}

// A PNG that is only a header: signature, IHDR for w x h RGBA, IEND.
Bytes PngHeaderOnly(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&b](const char* type, const Bytes& data) {
    Bytes c(4 + 4 + data.size() + 4);
    PutBe(c, 0, static_cast<uint32_t>(data.size()), 4);
    std::memcpy(c.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    const uLong crc = crc32(crc32(0, nullptr, 0), c.data() + 4, static_cast<uInt>(4 + data.size()));
    PutBe(c, 8 + data.size(), static_cast<uint32_t>(crc), 4);
    b.insert(b.end(), c.begin(), c.end());
  };
  Bytes ihdr(13, 0);
  PutBe(ihdr, 0, w, 4);
  PutBe(ihdr, 4, h, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  chunk("IHDR", ihdr);
  chunk("IEND", {});
  return b;
}

// A packed picture header claiming w x h with the run-length stage, and a
// short stream behind it.
Bytes PackedClaiming(uint16_t w, uint16_t h) {
  Bytes b(16 + 157, 0x80);
  b[2] = kPackedRunLengthFlag;
  b[3] = 4;
  PutLe(b, 4, 157, 4);
  PutLe(b, 8, 157 * 1366, 4);
  PutLe(b, 12, w, 2);
  PutLe(b, 14, h, 2);
  return b;
}

TEST(PictureBudget, TinyFilesClaimingHugePicturesAreRefused) {
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"64-byte RLE BMP of 16384 x 16384", RleBmp(16384, 16384)},
      {"RLE BMP of 30000 x 30000", RleBmp(30000, 30000)},
      {"RLE BMP of 30000 x -30000 (top-down)", RleBmp(30000, -30000)},
      {"RLE BMP of -2^31 x 1", RleBmp(INT32_MIN, 1)},
      {"PNG header of 16384 x 16384", PngHeaderOnly(16384, 16384)},
      {"PNG header of 8193 x 8193", PngHeaderOnly(8193, 8193)},
      {"JPEG of 16384 x 16384", test::JpegClaiming(16384, 16384)},
      {"JPEG of 65500 x 65500", test::JpegClaiming(65500, 65500)},
  };
  const std::size_t live = platform::LiveSoftImageCount();
  for (const auto& c : cases) {
    EXPECT_LT(c.file.size(), 1000u) << c.what;
    EXPECT_EQ(KitLoadSoftImageFromMemory(c.file), -1) << c.what;
  }
  EXPECT_EQ(platform::LiveSoftImageCount(), live);
  for (const uint16_t side : {16384, 65535}) {
    const Bytes packed = PackedClaiming(side, side);
    EXPECT_EQ(packed.size(), 173u);
    EXPECT_EQ(DecodePackedPictureBytes(packed), -1) << side;
    int w = 0;
    int h = 0;
    EXPECT_FALSE(DecodePackedPicturePixels(packed, &w, &h)) << side;
  }
}

TEST(PictureBudget, TheBudgetIsTheSameForEveryPictureAndEverySide) {
  EXPECT_TRUE(platform::PictureFitsBudget(65535, 1024));
  EXPECT_TRUE(platform::PictureFitsBudget(8192, 8192));
  EXPECT_FALSE(platform::PictureFitsBudget(8193, 8192));
  EXPECT_FALSE(platform::PictureFitsBudget(65536, 1));
  EXPECT_FALSE(platform::PictureFitsBudget(0, 5));
  EXPECT_FALSE(platform::PictureFitsBudget(-5, 5));
  const int wide = platform::KitCreateSoftImage(65535, 2);
  EXPECT_NE(wide, -1);
  platform::KitDeleteSoftImage(wide);
  EXPECT_EQ(platform::KitCreateSoftImage(8193, 8193), -1);
}

// A picture loaded to be shown is held with the graph drawn from it, so the
// two share the budget: 8192 x 4096 loads, a row or a column more is refused
// before anything is allocated; a graph loaded alone has the whole budget.
TEST(PictureBudget, AShownPictureAndItsGraphShareTheBudget) {
  const struct {
    uint16_t width, height;
    bool loads;
  } cases[] = {{8192, 4096, true}, {8192, 4097, false}, {4097, 8192, false}, {8000, 8000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const int image = KitLoadSoftImageFromMemory(test::JpegClaiming(c.width, c.height, false));
    EXPECT_EQ(image != -1, c.loads);
    platform::KitDeleteSoftImage(image);
  }
  const int graph = platform::KitLoadGraphFromMemory(test::JpegClaiming(8192, 4097, false));
  EXPECT_NE(graph, -1);
  platform::KitDeleteGraph(graph);
}

// A packed picture may be wider than the soft images of old (16384): the
// format holds sides up to 65535, and such a picture decodes.
TEST(PictureBudget, PackedPicturesTakeAnySideTheFormatHolds) {
  for (const auto& [w, h] : {std::pair{20000, 3}, std::pair{2, 65535}}) {
    const Bytes pixels = test::MakePixels(w, h, [](int x, int y) { return 0xFF000000u | (x * 7 + y * 13); });
    const Bytes entry = EncodePackedPicture(pixels, w, h);
    int gotW = 0;
    int gotH = 0;
    const std::optional<Bytes> decoded = DecodePackedPicturePixels(entry, &gotW, &gotH);
    ASSERT_TRUE(decoded) << w << " x " << h;
    EXPECT_EQ(gotW, w);
    EXPECT_EQ(gotH, h);
    EXPECT_EQ(*decoded, pixels);
    const int image = DecodePackedPictureBytes(entry);
    EXPECT_NE(image, -1);
    platform::KitDeleteSoftImage(image);
  }
}

// BMP files of each layout SDL writes and reads come back with their pixels:
// 24 bits, 32 bits with alpha, 8 bits with a palette, rows either way up.
TEST(PictureBudget, BmpPicturesOfEveryLayoutDecodeIntoTheSoftImage) {
  constexpr int kW = 5;
  constexpr int kH = 3;
  auto colour = [](int x, int y) { return static_cast<uint32_t>(0x80000000u | (x * 40) << 16 | (y * 60) << 8 | 9); };
  auto save = [](SDL_Surface* s) {
    Bytes out(4096);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(SDL_SaveBMP_RW(s, rw, 0), 0) << SDL_GetError();
    out.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return out;
  };
  auto check = [&](const Bytes& file, bool alpha, const std::function<uint32_t(int, int)>& want, const char* what) {
    const int image = KitLoadSoftImageFromMemory(file);
    ASSERT_NE(image, -1) << what;
    const platform::SoftImage& soft = *platform::GetSoftImage(image);
    ASSERT_EQ(soft.width, kW);
    ASSERT_EQ(soft.height, kH);
    EXPECT_EQ(soft.hasAlpha, alpha) << what;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        uint32_t got;
        std::memcpy(&got, soft.pixels.data() + (y * kW + x) * 4, 4);
        EXPECT_EQ(got, want(x, y)) << what << " at " << x << "," << y;
      }
    }
    platform::KitDeleteSoftImage(image);
  };

  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t c = colour(x, y);
      std::memcpy(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch + x * 4, &c, 4);
    }
  }
  check(save(argb), true, colour, "32 bits with alpha");
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_BGR24, 0);
  check(save(rgb), false, [&](int x, int y) { return colour(x, y) | 0xFF000000u; }, "24 bits");
  // The same 24-bit file with its rows stored top-down (a negative height).
  Bytes topDown = save(rgb);
  const std::size_t stride = (kW * 3 + 3) / 4 * 4;
  const uint32_t offset = topDown[10] | (topDown[11] << 8);
  Bytes flipped = topDown;
  for (int y = 0; y < kH; ++y) {
    std::memcpy(flipped.data() + offset + y * stride, topDown.data() + offset + (kH - 1 - y) * stride, stride);
  }
  PutLe(flipped, 22, static_cast<uint32_t>(-kH), 4);
  check(flipped, false, [&](int x, int y) { return colour(x, y) | 0xFF000000u; }, "24 bits top-down");

  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color palette[2] = {{10, 20, 30, 255}, {200, 150, 100, 255}};
  SDL_SetPaletteColors(indexed->format->palette, palette, 0, 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) static_cast<uint8_t*>(indexed->pixels)[y * indexed->pitch + x] = (x + y) % 2;
  }
  check(save(indexed), false, [](int x, int y) { return (x + y) % 2 ? 0xFFC89664u : 0xFF0A141Eu; }, "8-bit palette");
  SDL_FreeSurface(indexed);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(argb);
}

}  // namespace
}  // namespace koru::resources
