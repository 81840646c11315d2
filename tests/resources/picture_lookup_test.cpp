/*
 * Tests how picture names are looked up across archives. Each test builds packed-picture engine
 * archives and PNG kit archives in a temporary data folder, indexes them with LoadArchiveIndexes,
 * then checks which archive answers through LoadPicture, CanLoadPicture and LoadSystemPicture.
 * PictureFolder gives every test an empty kr_scr.kru and empty sprite and background set lists.
 * Pixels are compared byte for byte, and the live soft-image count shows whether a lookup left
 * pictures behind. Further tests drive the kit loader directly and check pictures packed by the
 * packer tool.
 */
#include <gtest/gtest.h>


#include "platform/kit_picture_load.h"
#include "platform/kit_soft_image.h"
#include "presentation/set_definitions.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/kit_archive_writer.h"
#include "resources/packed_picture_encoder.h"
#include "resources/picture_lookup.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDataFolder;
using test::WriteBytes;

// Seeds give same-size pictures with different bytes, so a test can tell which archive answered.
// Blue comes from x and seed, green from y, red from the seed alone, and alpha alternates 0xFF and
// 0x80 by column. For example, seed 1 at (0,0) gives 0x804D0001.
Bytes Pixels(int w, int h, uint32_t seed) {
  return test::MakePixels(w, h, [seed](int x, int y) {
    return (static_cast<uint32_t>(x * 40 + seed) & 0xFF) | (static_cast<uint32_t>(y * 30) & 0xFF) << 8 |
           ((seed * 77) & 0xFF) << 16 | static_cast<uint32_t>(x % 2 ? 0xFF : 0x80) << 24;
  });
}

// Returns {} when the size query fails. Otherwise it copies w*h*4 BGRA bytes, and the caller still
// owns the handle.
Bytes ImagePixels(int handle, int* w, int* h) {
  if (platform::KitGetSoftImageSize(handle, w, h) != 0) return {};
  const uint8_t* p = platform::KitGetSoftImagePixels(handle);
  return Bytes(p, p + static_cast<std::size_t>(*w) * *h * 4);
}

// The pixels of a picture as LoadPicture answers them, or {} for -1.
Bytes Loaded(std::string_view name) {
  const int image = LoadPicture(name);
  if (image == -1) return {};
  int w = 0;
  int h = 0;
  Bytes px = ImagePixels(image, &w, &h);
  // Deleting here keeps LiveSoftImageCount unchanged after each Loaded call.
  platform::KitDeleteSoftImage(image);
  return px;
}

void WritePictureArchive(const std::string& file, const std::vector<std::pair<std::string, Bytes>>& pictures, int w,
                         int h) {
  std::vector<EngineArchiveSource> entries;
  // Every picture is packed at the same w x h, so callers pass one size for the whole archive.
  for (const auto& [name, px] : pictures) entries.push_back({name, EncodePackedPicture(px, w, h), 0});
  std::string error;
  WriteBytes(file, *BuildEngineArchive("KRG1", entries, false, &error));
}

void WritePngArchive(const std::string& file, const std::vector<std::pair<std::string, Bytes>>& pictures, int w,
                     int h) {
  std::vector<KitArchiveFile> files;
  // ".png" is added to the stored name, but lookups use the bare name.
  for (const auto& [name, px] : pictures) files.push_back({name + ".png", test::EncodePng(px, w, h), 0});
  std::string error;
  WriteBytes(file, *BuildKitArchive(files, {}, &error));
}

struct PictureFolder : TempDataFolder {
  PictureFolder() {
    std::string error;
    WriteBytes("kr_scr.kru", *BuildEngineArchive("KRE0", {}, true, &error));
    // Clearing the set lists stops "#" names added by an earlier test from resolving in this one.
    resources::gSpriteSetList.Clear();
    resources::gBgSetList.Clear();
  }
  ~PictureFolder() {
    resources::gSpriteSetList.Clear();
    resources::gBgSetList.Clear();
  }
};

TEST(PictureLookup, PngOverridesPackedAndHigherArchivesOverrideLower) {
  PictureFolder folder;
  const Bytes png = Pixels(6, 4, 1);
  const Bytes first = Pixels(6, 4, 2);
  const Bytes tenth = Pixels(6, 4, 3);
  const Bytes pngTwo = Pixels(6, 4, 4);
  WritePictureArchive("kr_gra.kru", {{"BOTH", first}, {"PACKED", first}, {"lower", first}}, 6, 4);
  WritePictureArchive("kr_gra10.kru", {{"PACKED", tenth}}, 6, 4);
  WritePngArchive("kr_pg.kru", {{"BOTH", png}, {"ONLYPNG", png}}, 6, 4);
  WritePngArchive("kr_pg2.kru", {{"ONLYPNG", pngTwo}}, 6, 4);
  // A false result from LoadArchiveIndexes means it succeeded, as every test here asserts.
  ASSERT_FALSE(LoadArchiveIndexes());
  // The baseline is taken after indexing, so only pictures made by the lookups below are counted.
  const std::size_t live = platform::LiveSoftImageCount();
  // A lowercase name still finds "BOTH", and the PNG archive wins over the packed kr_gra.
  EXPECT_EQ(Loaded("both"), png);
  // kr_gra10 wins over kr_gra for the same name.
  EXPECT_EQ(Loaded("PACKED"), tenth);
  EXPECT_EQ(Loaded("Lower"), first);
  // kr_pg2 wins over kr_pg.
  EXPECT_EQ(Loaded("onlypng"), pngTwo);
  EXPECT_EQ(LoadPicture("missing"), -1);
  const int system = LoadSystemPicture("lower");
  EXPECT_NE(system, -1);
  platform::KitDeleteSoftImage(system);
  EXPECT_EQ(platform::LiveSoftImageCount(), live) << "only the caller's pictures were made";
}

TEST(PictureLookup, TheFirstArchiveNamingAPictureAnswersEvenWhenItIsDamaged) {
  PictureFolder folder;
  WritePictureArchive("kr_gra.kru", {{"PIC", Pixels(3, 3, 1)}}, 3, 3);
  std::string error;
  // A three-byte entry that cannot decode, placed in kr_gra2 under the same name.
  WriteBytes("kr_gra2.kru", *BuildEngineArchive("KRG1", {{"PIC", Bytes{1, 2, 3}, 0}}, false, &error));
  ASSERT_FALSE(LoadArchiveIndexes());
  // The lookup stops at kr_gra2 and returns -1 rather than falling back to the good copy in
  // kr_gra.
  EXPECT_EQ(LoadPicture("PIC"), -1);
  // CanLoadPicture answers from the index alone, so the damaged entry still counts.
  EXPECT_TRUE(CanLoadPicture("PIC"));
}

TEST(PictureLookup, CanLoadPictureAnswersForCompoundsColoursAndArchives) {
  PictureFolder folder;
  WritePictureArchive("kr_gra.kru", {{"BG01", Pixels(2, 2, 1)}}, 2, 2);
  WritePngArchive("kr_pg.kru", {{"CH01", Pixels(2, 2, 1)}}, 2, 2);
  ASSERT_FALSE(LoadArchiveIndexes());
  const std::size_t live = platform::LiveSoftImageCount();
  resources::gSpriteSetList.Clear();
  resources::gSpriteSetList.Add("#ALICE");
  resources::gSpriteSetList.Add("BODY");
  struct Case {
    const char* name;
    bool expected;
  };
  // "#" names match set-list entries in any case. "S" with three hex digits passes, but four
  // digits do not. Archive names match in any case.
  const std::vector<Case> cases = {
      {"", false},      {"#alice", true},  {"#BOB", false},  {"S123", true},  {"s0F0", true},
      {"S1234", false}, {"bg01", true},    {"ch01", true},   {"CH01", true},  {"nothing", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanLoadPicture(c.name), c.expected) << c.name;
  // These names pass CanLoadPicture, yet LoadPicture gives no picture for them.
  EXPECT_EQ(LoadPicture("#ALICE"), -1);
  EXPECT_EQ(LoadPicture("S123"), -1);
  EXPECT_EQ(platform::LiveSoftImageCount(), live) << "CanLoadPicture deletes what it decoded";
}

TEST(PictureLookup, NoArchivesAtAll) {
  PictureFolder folder;
  ASSERT_FALSE(LoadArchiveIndexes());
  EXPECT_EQ(LoadPicture("BG01"), -1);
  EXPECT_FALSE(CanLoadPicture("BG01"));
  // A colour name needs no archive at all.
  EXPECT_TRUE(CanLoadPicture("SFFF"));
  resources::gBgSetList.Clear();
  resources::gBgSetList.Add("#ROOM");
  // The background set list is consulted as well as the sprite list.
  EXPECT_TRUE(CanLoadPicture("#room"));
}

TEST(KitPictureLoad, DecodesPngAndJpegThroughTheFileLayerAndRefusesJunk) {
  TempDataFolder folder;
  const Bytes px = Pixels(5, 3, 9);
  std::string error;
  WriteBytes("kr_jpg.kru", *BuildKitArchive({{"f001.jpg", test::EncodeJpeg(8, 4), 0}}, {}, &error));
  WriteBytes("art/p.PNG", test::EncodePng(px, 5, 3));
  // Backslashes and a different case still reach art/p.PNG through the file layer.
  const int png = platform::KitLoadSoftImage("ART\\p.png");
  ASSERT_NE(png, -1);
  int w = 0;
  int h = 0;
  EXPECT_EQ(ImagePixels(png, &w, &h), px);
  // The kr_jpg prefix reaches the file inside kr_jpg.kru.
  const int jpeg = platform::KitLoadSoftImage("kr_jpg\\F001.JPG");
  ASSERT_NE(jpeg, -1);
  const Bytes jpx = ImagePixels(jpeg, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  // The grey of 200 comes back within 3 despite JPEG loss.
  EXPECT_NEAR(jpx[0], 200, 3);
  EXPECT_EQ(jpx[3], 0xFF) << "JPEG pictures are opaque";
  const Bytes png8 = test::EncodePng(px, 5, 3);
  // Cuts at 0, 8 and 40 bytes and at half the file must all be refused.
  for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{40}, png8.size() / 2}) {
    EXPECT_EQ(platform::KitLoadSoftImageFromMemory(std::span(png8.data(), cut)), -1) << cut;
  }
  const Bytes jpg = test::EncodeJpeg(8, 4);
  // A cut JPEG may be refused or decoded, so either answer passes.
  EXPECT_EQ(platform::KitLoadSoftImageFromMemory(std::span(jpg.data(), jpg.size() / 2)) == -1 ||
                platform::KitLoadSoftImageFromMemory(std::span(jpg.data(), jpg.size() / 2)) > 0,
            true)
      << "a cut JPEG must not end the program";
  EXPECT_EQ(platform::KitLoadSoftImageFromMemory(test::Bytes("not a picture")), -1);
  // The copy converts a picture without alpha to an opaque one.
  const int dst = platform::KitCreateSoftImage(8, 4);
  // Zeroing the first pixel's alpha shows that the copy, not the source, sets alpha to 0xFF.
  platform::GetSoftImage(jpeg)->pixels[3] = 0;
  EXPECT_EQ(platform::KitCopySoftImageRect(0, 0, 8, 4, jpeg, 0, 0, dst), 0);
  EXPECT_EQ(platform::KitGetSoftImagePixels(dst)[3], 0xFF);
  // The source starts at -2 and reaches past both edges, and the destination offset 6,3 also lies
  // outside, yet the call still returns 0.
  EXPECT_EQ(platform::KitCopySoftImageRect(-2, 0, 100, 100, png, 6, 3, dst), 0) << "clipped on every side";
  // 12345 is not a live handle, so the copy fails with -1.
  EXPECT_EQ(platform::KitCopySoftImageRect(0, 0, 1, 1, 12345, 0, 0, dst), -1);
}

// The packer turns a folder of PNGs into a picture archive, and the engine gives back the same pixels.
TEST(PictureLookup, PackerPicturesComeBackPixelExact) {
  PictureFolder folder;
  const test::fs::path pngs = folder.root / "pngs";
  struct Picture {
    std::string name;
    int w;
    int h;
    Bytes px;
  };
  const std::vector<Picture> pictures = {
      {"bg_room", 64, 36, Pixels(64, 36, 1)},
      {"Ch_A01", 40, 50, test::MakePixels(40, 50, [](int x, int y) { return (x * y) % 7 == 0 ? 0u : 0xFF336699u + x; })},
      {"noise", 17, 9,
       test::MakePixels(17, 9, [](int x, int y) { return static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)); })},
  };
  // The PNGs go under root/pngs, outside the data folder that becomes the current directory.
  for (const Picture& p : pictures) WriteBytes(pngs / (p.name + ".png"), test::EncodePng(p.px, p.w, p.h));
  const test::ToolRun run = test::RunPacker({"pictures", "kr_gra.kru", pngs.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(LoadArchiveIndexes());
  // Slot 0 counts the three pictures in kr_gra.kru.
  EXPECT_EQ(gPictureArchiveCounts[0], 3);
  // Mixed-case names such as "Ch_A01" come back with exact pixels.
  for (const Picture& p : pictures) EXPECT_EQ(Loaded(p.name), p.px) << p.name;
}

}  // namespace
}  // namespace koru::resources
