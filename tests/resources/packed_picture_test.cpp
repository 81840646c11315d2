/*
 * Tests the packed picture codec stage by stage and whole. The LZ, run-length and four-lane delta
 * stages each get hand-built streams whose expected output is written out independently. Full
 * entries with a 16-byte header are then decoded for each stage combination and checked for
 * refusal of bad headers and of every truncation. The encoder is tested by round trips over sample
 * pictures for each stage choice and token set. TokenKinds walks its LZ output to show that each
 * token kind appears.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/kit_soft_image.h"
#include "resources/packed_picture.h"
#include "resources/packed_picture_encoder.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Lz(const Bytes& stream, std::size_t length) {
  // The buffer gets kPictureLzSlack bytes of room past the asked length; trimming to length
  // compares only what was asked for, and an empty result marks a refused stream.
  Bytes out(length + kPictureLzSlack, 0xEE);
  if (!UnpackPictureLz(stream, out.data(), length)) return {};
  out.resize(length);
  return out;
}

Bytes Runs(const Bytes& stream, std::size_t length) {
  Bytes out(length + kPictureRunSlack, 0xEE);
  if (!ExpandPictureRuns(stream, out.data(), length)) return {};
  out.resize(length);
  return out;
}

// Bytes 0 and 1 stay zero, flags sit at 2 (0x40 run-length, 0x80 delta), bytes per pixel at 3,
// packed size and LZ output length as little-endian words at 4 and 8, width and height as 16-bit
// words at 12 and 14.
Bytes Header(uint8_t flags, uint8_t bpp, uint32_t packed, uint32_t lzLength, uint16_t w, uint16_t h) {
  Bytes b(16, 0);
  b[2] = flags;
  b[3] = bpp;
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(packed >> (8 * i));
  for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(lzLength >> (8 * i));
  b[12] = static_cast<uint8_t>(w);
  b[13] = static_cast<uint8_t>(w >> 8);
  b[14] = static_cast<uint8_t>(h);
  b[15] = static_cast<uint8_t>(h >> 8);
  return b;
}

Bytes Entry(uint8_t flags, uint32_t lzLength, uint16_t w, uint16_t h, const Bytes& stream) {
  Bytes e = Header(flags, 4, static_cast<uint32_t>(stream.size()), lzLength, w, h);
  e.insert(e.end(), stream.begin(), stream.end());
  return e;
}

Bytes Repeat(std::size_t n, uint8_t b) { return Bytes(n, b); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PackedPictureLz, DecodesTheFormatsOwnExample) {
  // Control 0x18 marks tokens 4 and 5 as codes: literals abc, then 0x0A copies length (0x0A & 3) +
  // 2 = 4 from distance (0x0A >> 2) + 1 = 3, and 0x08 copies 2 from distance 3.
  EXPECT_EQ(Lz({0x18, 0x61, 0x62, 0x63, 0x0A, 0x08}, 9), (Bytes{0x61, 0x62, 0x63, 0x61, 0x62, 0x63, 0x61, 0x62, 0x63}));
}

// Hand-built streams for every token kind at its extremes; the expected bytes
// are written out independently of the encoder.
TEST(PackedPictureLz, DecodesEveryTokenKindAtItsLimits) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes expected;
  };
  Bytes forty;
  for (int i = 0; i < 40; ++i) forty.push_back(static_cast<uint8_t>(i + 1));
  // 'X' 'Y', Y repeated up to position 16384 (4096 x 3, 1024 x 3, 255 x 4, a short
  // match of 2), then three bytes from 16384 back.
  const Bytes far = {0x3F, 'X', 'Y', 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0x00, 0xFE,
                     0xC0, 0x00, 0xFE, 0xC0, 0x00, 0xFE, 0xFC, 0xC0, 0x00, 0xFC, 0xC0, 0x00, 0xFC, 0xC0, 0x00,
                     0xFC, 0xC0, 0x00, 0xFC, 0x00, 0xFF, 0xFF, 0x00};
  // Control 0x3F gives two literals and six long copies at distance 1; control 0xFC gives four
  // copies of 255, the short code 0x00 and FF FF 00, whose 0x3FFF + 1 reaches 16384 back for
  // length 0 + 3.
  const Bytes farExpected = Concat({{'X'}, Repeat(16383, 'Y'), {'X', 'Y', 'Y'}});
  // 1 to 8, 9 repeated up to position 1024 (255 x 3 and 250), then 18 bytes from 1024 back.
  const Bytes middle = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x7C, 9, 0xC0, 0x00, 0xFC, 0xC0, 0x00, 0xFC,
                        0xC0, 0x00, 0xFC, 0xC0, 0x00, 0xF7, 0xBF, 0xFF};
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  // Control 0x7C gives literal 9, four distance-1 copies (3 x 255, then 0xF7 + 3 = 250) and middle
  // code BF FF: length (0xFF & 0x0F) + 3 = 18, distance ((0xBF & 0x3F) << 4 | 0xFF >> 4) + 1 =
  // 1024.
  const Bytes middleExpected = Concat({eight, Repeat(1016, 9), eight, Repeat(10, 9)});
  // A code below 0x80 with low bits 3 is a literal run of (code >> 2) + 9 bytes, 9 to 40; a long
  // code's third byte sets the length: 0xFF 4096, 0xFE 1024, 0xFD 256, else byte + 3.
  const std::vector<Case> cases = {
      {"literal run of 40", Concat({{0x80, 0x7F}, forty}), forty},
      {"literal run of 9", Concat({{0x80, 0x03}, Repeat(9, 7)}), Repeat(9, 7)},
      {"short match, distance 1 length 2", {0x40, 0xAB, 0x00}, Repeat(3, 0xAB)},
      {"short match at distance 32, length 4", Concat({{0xC0, 0x7F}, forty, {0x7E}}), Concat({forty, {9, 10, 11, 12}})},
      {"middle match at distance 1024, length 18", middle, middleExpected},
      {"long match of 4096 at distance 1", {0x40, 0x7A, 0xC0, 0x00, 0xFF}, Repeat(4097, 0x7A)},
      {"long match of 1024", {0x40, 0x7A, 0xC0, 0x00, 0xFE}, Repeat(1025, 0x7A)},
      {"long match of 256", {0x40, 0x7A, 0xC0, 0x00, 0xFD}, Repeat(257, 0x7A)},
      {"long match of 255", {0x40, 0x7A, 0xC0, 0x00, 0xFC}, Repeat(256, 0x7A)},
      {"long match at distance 16384", far, farExpected},
  };
  for (const Case& c : cases) EXPECT_EQ(Lz(c.stream, c.expected.size()), c.expected) << c.what;
}

// Literal 01 then a 4096-byte copy is cut at 10 bytes; in the second stream eight literals fill
// the output, so no next control byte is read.
TEST(PackedPictureLz, StopsAtTheOutputLengthAndDropsTheRestOfTheLastToken) {
  // A long match of 4096 when only 10 bytes are asked for.
  EXPECT_EQ(Lz({0x40, 0x01, 0xC0, 0x00, 0xFF}, 10), Repeat(10, 0x01));
  // The output is complete after the eighth token: no further control byte is needed.
  EXPECT_EQ(Lz({0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PackedPictureLz, RefusesBadStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    std::size_t length;
  };
  // Code 0x00 asks for a distance-1 copy before anything is written, C1 00 reaches 257 back with
  // one byte written, and 0x07 announces ten literals with three present.
  const std::vector<Case> cases = {
      {"match before the output's start", {0x80, 0x00}, 2},
      {"far match before the start", {0x40, 0x01, 0xC1, 0x00, 0x00}, 8},
      {"stream ends inside a literal run", {0x80, 0x07, 1, 2, 3}, 11},
      {"stream ends before a control byte", {0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 9},
      {"stream ends inside a long token", {0x40, 0x01, 0xC0, 0x00}, 9},
      {"empty stream", {}, 1},
  };
  for (const Case& c : cases) {
    Bytes out(c.length + kPictureLzSlack);
    EXPECT_FALSE(UnpackPictureLz(c.stream, out.data(), c.length)) << c.what;
  }
}

TEST(PackedPictureRuns, ExpandsTokensAndCutsRunsToWholeElements) {
  // A run code has bit 7 set, element size ((code >> 5) & 3) + 1 and count ((code & 0x1F) << 8 |
  // next) + 1, so 80 04 gives five bytes; a lower code copies code + 1 literals.
  EXPECT_EQ(Runs({0x80, 0x04, 0x41}, 5), Repeat(5, 0x41));
  EXPECT_EQ(Runs({0x02, 7, 8, 9}, 3), (Bytes{7, 8, 9}));
  // Five bytes left, two-byte elements asked ten times: two are written, then a literal.
  EXPECT_EQ(Runs({0xA0, 0x09, 0x11, 0x22, 0x00, 0x33}, 5), (Bytes{0x11, 0x22, 0x11, 0x22, 0x33}));
  // Three- and four-byte elements, and the largest count (8192).
  EXPECT_EQ(Runs({0xC0, 0x01, 1, 2, 3}, 6), (Bytes{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(Runs({0xE0, 0x02, 1, 2, 3, 4}, 12), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  // 9F FF gives 0x1FFF + 1 = 8192 single-byte elements, the largest count.
  EXPECT_EQ(Runs({0x9F, 0xFF, 0x5A}, 8192), Repeat(8192, 0x5A));
  Bytes out(8 + kPictureRunSlack);
  EXPECT_FALSE(ExpandPictureRuns(Bytes{0x80}, out.data(), 8)) << "token without its count";
  EXPECT_FALSE(ExpandPictureRuns(Bytes{0xE0, 0x01, 1, 2}, out.data(), 8)) << "element cut short";
  EXPECT_FALSE(ExpandPictureRuns(Bytes{0x05, 1, 2}, out.data(), 8)) << "literal copy cut short";
}

TEST(PackedPictureDelta, RunsFourLanesOfSums) {
  // From the fifth byte on, each byte gets the byte four places earlier added, so the trailing 1s
  // become 2, 3, 4 and 5.
  Bytes b = {1, 2, 3, 4, 1, 1, 1, 1};
  UndoPictureDelta(b.data(), b.size());
  EXPECT_EQ(b, (Bytes{1, 2, 3, 4, 2, 3, 4, 5}));
  // Sums wrap within each lane and never carry into the next one.
  Bytes w = {0xFF, 0x80, 0x01, 0x00, 0x02, 0x80, 0xFF, 0x01, 0x01, 0x01};
  // 0x02 + 0xFF wraps to 0x01 in lane 0; the ninth byte adds the already updated fifth, 0x01 +
  // 0x01 = 0x02, so sums run on.
  UndoPictureDelta(w.data(), w.size());
  EXPECT_EQ(w, (Bytes{0xFF, 0x80, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x01}));
}

TEST(PackedPicture, DecodesEachStageCombinationFromHandBuiltEntries) {
  // A 2 x 1 picture, pixels 01 02 03 04 and 02 03 04 05.
  const Bytes pixels = {1, 2, 3, 4, 2, 3, 4, 5};
  struct Case {
    uint8_t flags;
    uint32_t lzLength;
    Bytes stream;
  };
  // The 0x40 stream LZ-decodes nine bytes whose run code 07 copies eight; the 0xC0 stream decodes
  // to 03 1 2 3 4 80 03 01, expanded to 1 2 3 4 1 1 1 1 before delta. Without run-length the
  // header's LZ length is unused.
  const std::vector<Case> cases = {
      {0x00, 999, {0x00, 1, 2, 3, 4, 2, 3, 4, 5}},              // the header's LZ length is ignored
      {0x80, 0, {0x00, 1, 2, 3, 4, 1, 1, 1, 1}},                // delta on the LZ output
      {0x40, 9, {0x00, 0x07, 1, 2, 3, 4, 2, 3, 4, 0x00, 5}},   // runs: one literal copy of eight
      {0xC0, 8, {0x00, 0x03, 1, 2, 3, 4, 0x80, 0x03, 0x01}},   // runs (1 2 3 4, four 1s), then delta
  };
  for (const Case& c : cases) {
    int w = 0;
    int h = 0;
    const auto got = DecodePackedPicturePixels(Entry(c.flags, c.lzLength, 2, 1, c.stream), &w, &h);
    ASSERT_TRUE(got.has_value()) << int{c.flags};
    EXPECT_EQ(*got, pixels) << int{c.flags};
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
  }
}

TEST(PackedPicture, RefusesHeadersItCannotDecode) {
  const Bytes stream = {0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    Bytes entry;
  };
  Bytes threeBytes = Entry(0, 0, 2, 1, stream);
  threeBytes[3] = 3;
  Bytes zeroWide = Entry(0, 0, 0, 1, stream);
  Bytes packedTooLong = Entry(0, 0, 2, 1, stream);
  packedTooLong[4] = 200;
  // Nine packed bytes cannot give 0xFFFFFFF0 LZ bytes, and a lone 1 x 1 header has no stream at
  // all.
  const std::vector<Case> cases = {
      {"three bytes per pixel", threeBytes},
      {"no width", zeroWide},
      {"packed size past the entry", packedTooLong},
      {"run-length output too long for the packed bytes", Entry(0x40, 0xFFFFFFF0u, 2, 1, stream)},
      {"header only", Header(0, 4, 0, 0, 1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePackedPictureBytes(c.entry), -1) << c.what;
}

// Pictures of the kinds a game holds: flat areas, gradients, noise, alpha edges.
std::vector<std::pair<const char*, Bytes>> Samples(int w, int h) {
  // The fixed seed makes every run encode identical samples.
  std::mt19937 rng(7);
  std::vector<std::pair<const char*, Bytes>> out;
  Bytes flat(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < flat.size(); i += 4) flat[i] = 10, flat[i + 1] = 20, flat[i + 2] = 30, flat[i + 3] = 255;
  out.push_back({"flat", flat});
  Bytes gradient(flat.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = gradient.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      p[0] = static_cast<uint8_t>(x * 3);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(x + y);
      p[3] = x < w / 2 ? 255 : static_cast<uint8_t>(x * 7);
    }
  }
  out.push_back({"gradient", gradient});
  Bytes noise(flat.size());
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  out.push_back({"noise", noise});
  Bytes mixed = gradient;
  for (std::size_t i = 0; i < mixed.size(); i += 97) mixed[i] = static_cast<uint8_t>(rng());
  out.push_back({"mixed", mixed});
  return out;
}

TEST(PackedPictureEncoder, RoundTripsEveryStageCombinationAndTokenSet) {
  const int w = 83;
  const int h = 61;
  // Sets with one or more token kinds switched off must still yield streams the decoder reads.
  const std::vector<PictureLzTokens> tokenSets = {
      {}, {false, true, true, true}, {true, false, true, true}, {true, true, false, true}, {true, true, true, false},
      {false, false, false, true}, {false, true, false, false}};
  for (const auto& [name, pixels] : Samples(w, h)) {
    // Four samples, five stage values and seven token sets make 140 round trips.
    for (int stages : {0, 0x40, 0x80, 0xC0, -1}) {
      for (const PictureLzTokens& tokens : tokenSets) {
        const Bytes entry = EncodePackedPicture(pixels, w, h, stages, tokens);
        int gw = 0;
        int gh = 0;
        const auto got = DecodePackedPicturePixels(entry, &gw, &gh);
        ASSERT_TRUE(got.has_value()) << name << " stages " << stages;
        EXPECT_EQ(*got, pixels) << name << " stages " << stages;
        EXPECT_EQ(gw, w);
        EXPECT_EQ(gh, h);
      }
    }
  }
}

// Counts the LZ token kinds of a stream, walking it the way the format reads.
std::array<int, 5> TokenKinds(const Bytes& stream, std::size_t length) {
  std::array<int, 5> kinds{};  // literal, literal run, short, middle, long
  std::size_t i = 0;
  std::size_t out = 0;
  // Walking stops once length bytes are accounted for, as the decoder does, so a trailing control
  // byte is not read as tokens.
  while (out < length && i < stream.size()) {
    unsigned control = stream[i++];
    for (int t = 0; t < 8 && out < length; ++t, control <<= 1) {
      if (!(control & 0x80)) {
        ++kinds[0], ++i, ++out;
        continue;
      }
      const unsigned c = stream[i++];
      // Short codes carry no extra byte, middle codes one and long codes two, which is how i
      // advances.
      if (c < 0x80 && (c & 3) == 3) {
        ++kinds[1], i += (c >> 2) + 9, out += (c >> 2) + 9;
      } else if (c < 0x80) {
        ++kinds[2], out += (c & 3) + 2;
      } else if (c < 0xC0) {
        ++kinds[3], out += (stream[i++] & 0x0F) + 3;
      } else {
        const unsigned e = stream[i + 1];
        i += 2;
        ++kinds[4], out += e == 255 ? 4096 : e == 254 ? 1024 : e == 253 ? 256 : e + 3;
      }
    }
  }
  return kinds;
}

TEST(PackedPictureEncoder, EmitsEveryTokenKind) {
  std::mt19937 rng(3);
  Bytes data;
  for (int i = 0; i < 30; ++i) data.push_back(static_cast<uint8_t>(rng()));  // literal run
  data.push_back(0x11);                                                       // a literal, then a short match
  data.insert(data.end(), {0x11, 0x11});
  for (int i = 0; i < 5; ++i) data.push_back(static_cast<uint8_t>(rng()));
  // The first 12 bytes reappear at position 638, beyond the 32-byte reach of short codes but
  // within the 1024 of middle ones.
  const Bytes block(data.begin(), data.begin() + 12);
  for (int i = 0; i < 600; ++i) data.push_back(static_cast<uint8_t>(rng()));
  data.insert(data.end(), block.begin(), block.end());  // middle match (distance 600-1024)
  // 5000 equal bytes exceed the 4096 of one long copy.
  data.insert(data.end(), 5000, 0x42);                  // long matches
  const Bytes stream = PackPictureLz(data);
  const auto kinds = TokenKinds(stream, data.size());
  for (int k = 0; k < 5; ++k) EXPECT_GT(kinds[k], 0) << "token kind " << k;
  EXPECT_EQ(Lz(stream, data.size()), data);
}

TEST(PackedPictureEncoder, GivesTheDecoderAControlByteAfterEveryEighthToken) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
  // With every optional token off the bytes go out as literals, and a fresh control byte follows
  // the eighth token even at the end.
  EXPECT_EQ(PackPictureLz(data, {false, false, false, false}), (Bytes{0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}));
}

TEST(PackedPicture, DecodesFromAStreamAndRefusesEveryTruncation) {
  const int w = 19;
  const int h = 7;
  const Bytes pixels = Samples(w, h)[3].second;
  for (int stages : {0, 0x40, 0x80, 0xC0}) {
    const Bytes entry = EncodePackedPicture(pixels, w, h, stages);
    // From a stream positioned at the entry, followed by unrelated bytes.
    Bytes file = Concat({{9, 9, 9}, entry, {7, 7}});
    std::FILE* f = ::fmemopen(file.data(), file.size(), "rb");
    std::fseek(f, 3, SEEK_SET);
    const int image = DecodePackedPicture(f);
    EXPECT_EQ(std::ftell(f), static_cast<long>(3 + entry.size())) << "reads exactly the header and packed bytes";
    std::fclose(f);
    ASSERT_NE(image, -1);
    int sw = 0;
    int sh = 0;
    platform::KitGetSoftImageSize(image, &sw, &sh);
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
    EXPECT_EQ(Bytes(platform::KitGetSoftImagePixels(image), platform::KitGetSoftImagePixels(image) + pixels.size()),
              pixels);
    platform::KitDeleteSoftImage(image);
    // Every prefix from zero bytes to one short of the entry must be refused, from memory and from
    // a stream.
    for (std::size_t cut = 0; cut < entry.size(); ++cut) {
      Bytes part(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(DecodePackedPictureBytes(part), -1) << "cut at " << cut;
      // The buffer is at least one byte; for the empty cut that byte is read first, leaving the
      // stream at its end.
      std::FILE* g = ::fmemopen(part.data(), std::max<std::size_t>(part.size(), 1), "rb");
      if (part.empty()) std::fgetc(g);
      EXPECT_EQ(DecodePackedPicture(g), -1) << "stream cut at " << cut;
      std::fclose(g);
    }
  }
}

}  // namespace
}  // namespace koru::resources
