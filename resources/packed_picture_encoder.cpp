/*
 * Packs BGRA pixels into the packed-picture format, applying the stages in the reverse of the
 * decoder's order: an optional four-lane delta, an optional run-length pass, then LZ. The LZ pass
 * walks the input once. At each byte it asks a MatchFinder (hash chains plus a few fixed short
 * distances) for the longest match, then Encodable cuts that match to a token the enabled kinds
 * can hold. Literals pile up between matches and are flushed just before each match and at the
 * end. A TokenWriter groups the tokens eight to a control byte.
 */
#include "resources/packed_picture_encoder.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "resources/packed_picture.h"

namespace koru::resources {
namespace {

// Farthest distance the hash chains search. A long token's 14-bit distance field reaches at most
// 16384 (0x3F << 8, plus 255, plus 1).
constexpr std::size_t kWindow = 16384;
constexpr int kHashBits = 16;
// Candidates tried per position before the best so far is kept; a deeper search can find longer
// matches but costs more time.
constexpr int kChainDepth = 24;


// Multiplicative hash of the three bytes at p, keeping the top kHashBits bits as an index into
// head. Every caller first checks that three bytes exist there.
uint32_t Hash3(const uint8_t* p) {
  return ((p[0] << 16 | p[1] << 8 | p[2]) * 2654435761u) >> (32 - kHashBits);
}

// Token writer: a control byte announces the kinds of the next eight tokens.
struct TokenWriter {
  std::vector<uint8_t> out;
  // Index in out of the control byte that the current group of eight tokens fills in.
  std::size_t control = 0;
  // Tokens already announced by that control byte. Starting at 8 makes the first Begin open a
  // control byte.
  int used = 8;

  // Opens a new control byte on every eighth call. Bits fill from 0x80 downward: a set bit for a
  // match or literal run, a clear bit for a single literal. The caller appends the token's bytes
  // afterwards.
  void Begin(bool coded) {
    if (used == 8) {
      control = out.size();
      out.push_back(0);
      used = 0;
    }
    if (coded) out[control] |= static_cast<uint8_t>(0x80 >> used);
    ++used;
  }
  void Finish() {
    // A decoder reads the next control byte after every eighth token, even
    // the one that completes the output: give it one to read.
    if (used == 8 && !out.empty()) out.push_back(0);
  }
};

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// The encodable length of a long token no longer than `length`.
std::size_t LongLength(std::size_t length) {
  // Lengths 256, 1024 and 4096 have their own codes (253 to 255); any other length is stored as
  // length minus 3, so those stop at 255. Example: 700 gives 256, while 200 stays 200.
  if (length >= 4096) return 4096;
  if (length >= 1024) return 1024;
  if (length >= 256) return 256;
  return std::min<std::size_t>(length, 255);
}

// The token for a match, cut to what one token can say; length 0 when none fits.
Match Encodable(const Match& m, const PictureLzTokens& t) {
  // Prefers the cheapest token that holds the whole match: short (one byte), then middle (two),
  // then long (three, possibly cut). Only after that does it cut to a middle or short token.
  // Example: length 10 at distance 500 stays a middle token; length 300 at distance 2000 becomes a
  // long token of 256.
  if (m.length >= 2 && m.distance <= 32 && t.shortMatches && m.length <= 4) return m;
  if (m.length >= 3 && m.distance <= 1024 && t.middleMatches && m.length <= 18) return m;
  if (m.length >= 4 && t.longMatches) return {LongLength(m.length), m.distance};
  if (m.length >= 3 && m.distance <= 1024 && t.middleMatches) return {18, m.distance};
  if (m.length >= 2 && m.distance <= 32 && t.shortMatches) return {std::min<std::size_t>(m.length, 4), m.distance};
  return {};
}

struct MatchFinder {
  std::span<const uint8_t> data;
  // Latest position for each hash, or -1. previous links each position to the one before it with
  // the same hash, forming the chains.
  std::vector<int32_t> head = std::vector<int32_t>(std::size_t{1} << kHashBits, -1);
  std::vector<int32_t> previous;
  // Positions below this are in the chains. Best inserts only those before `at`, so a chain never
  // yields `at` itself.
  std::size_t inserted = 0;

  explicit MatchFinder(std::span<const uint8_t> d) : data(d), previous(d.size(), -1) {}

  void InsertUpTo(std::size_t end) {
    for (; inserted < end && inserted + 3 <= data.size(); ++inserted) {
      const uint32_t h = Hash3(data.data() + inserted);
      previous[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
    // Positions too near the end to hash are skipped but still counted as inserted.
    inserted = std::max(inserted, end);
  }

  // The source may lie less than the length behind `at`, so the comparison reads bytes the match
  // itself would produce, as the decoder's repeating copy does.
  std::size_t Extend(std::size_t at, std::size_t from, std::size_t limit) const {
    std::size_t n = 0;
    while (n < limit && data[from + n] == data[at + n]) ++n;
    return n;
  }

  Match Best(std::size_t at, const PictureLzTokens& t) {
    InsertUpTo(at);
    Match best;
    const std::size_t limit = std::min<std::size_t>(4096, data.size() - at);
    if (limit < 2) return best;
    // Nearby distances first: pixels repeat at 4 bytes, flat areas at 1.
    for (std::size_t d : {4, 1, 2, 3, 8}) {
      if (d > at) continue;
      const std::size_t n = Extend(at, at - d, limit);
      // The strict comparison keeps the earlier, nearer candidate on a tie.
      if (n > best.length) best = {n, d};
    }
    // Every fixed distance above fits a short token; the chains are worth searching only when a
    // kind that reaches farther is enabled.
    if (at + 3 <= data.size() && (t.middleMatches || t.longMatches)) {
      int32_t candidate = head[Hash3(data.data() + at)];
      for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
        const std::size_t d = at - static_cast<std::size_t>(candidate);
        // Chains run from newer to older positions, so once one is out of the window, every later
        // one is too.
        if (d > kWindow) break;
        const std::size_t n = Extend(at, static_cast<std::size_t>(candidate), limit);
        if (n > best.length) best = {n, d};
        // Nothing can beat a match of the whole limit.
        if (n == limit) break;
        candidate = previous[static_cast<std::size_t>(candidate)];
      }
    }
    return best;
  }
};

}  // namespace

std::vector<uint8_t> PackPictureLz(std::span<const uint8_t> data, const PictureLzTokens& tokens) {
  TokenWriter w;
  w.out.reserve(data.size() / 2 + 64);
  MatchFinder finder(data);
  std::size_t literalStart = 0;
  auto flushLiterals = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t n = end - literalStart;
      // Example: 50 pending literals make a run of 40 and a run of 10; 45 make a run of 40 and
      // five single literals. The low bits 3 set a run apart from a short match.
      if (tokens.literalRuns && n >= 9) {
        const std::size_t run = std::min<std::size_t>(n, 40);
        w.Begin(true);
        w.out.push_back(static_cast<uint8_t>(((run - 9) << 2) | 3));
        w.out.insert(w.out.end(), data.begin() + static_cast<std::ptrdiff_t>(literalStart),
                     data.begin() + static_cast<std::ptrdiff_t>(literalStart + run));
        literalStart += run;
      } else {
        w.Begin(false);
        w.out.push_back(data[literalStart++]);
      }
    }
  };
  std::size_t i = 0;
  while (i < data.size()) {
    Match m = Encodable(finder.Best(i, tokens), tokens);
    // Matches of 8 or more are taken at once. Example: a 3-byte match here and a 6-byte one at the
    // next byte: this byte stays a literal, and the 6-byte match is found on the next round.
    if (m.length > 0 && m.length < 8 && i + 1 < data.size()) {
      // One step of lazy matching: a longer match at the next byte wins.
      const Match next = Encodable(finder.Best(i + 1, tokens), tokens);
      if (next.length > m.length + 1) m = {};
    }
    if (m.length == 0) {
      ++i;
      continue;
    }
    flushLiterals(i);
    w.Begin(true);
    const std::size_t d = m.distance - 1;
    const std::size_t len = m.length;
    // These branches test in the same order as Encodable, so each length fits its field: a short
    // token keeps d < 32 and len - 2 in 0 to 2; a middle token keeps d < 1024 and len - 3 in 0 to
    // 15.
    if (len <= 4 && m.distance <= 32 && tokens.shortMatches) {
      w.out.push_back(static_cast<uint8_t>((d << 2) | (len - 2)));
    } else if (len <= 18 && m.distance <= 1024 && tokens.middleMatches) {
      w.out.push_back(static_cast<uint8_t>(0x80 | (d >> 4)));
      w.out.push_back(static_cast<uint8_t>(((d & 0x0F) << 4) | (len - 3)));
    } else {
      const uint8_t e = len == 4096 ? 255 : len == 1024 ? 254 : len == 256 ? 253 : static_cast<uint8_t>(len - 3);
      w.out.push_back(static_cast<uint8_t>(0xC0 | (d >> 8)));
      w.out.push_back(static_cast<uint8_t>(d & 0xFF));
      w.out.push_back(e);
    }
    // The skipped positions enter the chains on the next Best call.
    i += len;
    literalStart = i;
  }
  // Empty input gives empty output, with no control byte.
  flushLiterals(data.size());
  w.Finish();
  return w.out;
}

std::vector<uint8_t> PackPictureRuns(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  const std::size_t total = data.size();
  std::size_t literalStart = 0;
  auto flushLiterals = [&](std::size_t end) {
    while (literalStart < end) {
      // Literal tokens hold 1 to 128 bytes, stored as n - 1 below 0x80, which keeps them apart
      // from run tokens.
      const std::size_t n = std::min<std::size_t>(end - literalStart, 128);
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literalStart),
                 data.begin() + static_cast<std::ptrdiff_t>(literalStart + n));
      literalStart += n;
    }
  };
  std::size_t o = 0;
  while (o < total) {
    std::size_t bestK = 0;
    std::size_t bestN = 0;
    // Keeps the period covering the most bytes; on a tie the earlier period in the list wins.
    // Example: eight zero bytes: period 4 covers 8 (more than 7), and periods 2 and 1 also cover 8
    // but do not beat it, so one 6-byte token with k = 4 is written.
    for (std::size_t k : {4, 2, 1, 3}) {
      if (o + 2 * k > total) continue;
      std::size_t n = 1;
      while (n < 8192 && o + (n + 1) * k <= total && std::memcmp(data.data() + o, data.data() + o + n * k, k) == 0) {
        ++n;
      }
      // A run costs 2 + k bytes; it must save something over literals.
      if (n * k > k + 3 && n * k > bestN * bestK) {
        bestK = k;
        bestN = n;
      }
    }
    if (bestK == 0) {
      ++o;
      continue;
    }
    flushLiterals(o);
    const std::size_t n = bestN - 1;
    // Writes 0x80, the period minus one in bits 5 and 6, and the 13-bit count minus one split over
    // two bytes; the pattern follows.
    out.push_back(static_cast<uint8_t>(0x80 | ((bestK - 1) << 5) | (n >> 8)));
    out.push_back(static_cast<uint8_t>(n & 0xFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(o),
               data.begin() + static_cast<std::ptrdiff_t>(o + bestK));
    o += bestN * bestK;
    literalStart = o;
  }
  flushLiterals(total);
  return out;
}

std::vector<uint8_t> ApplyPictureDelta(std::span<const uint8_t> data) {
  std::vector<uint8_t> out(data.begin(), data.end());
  // Subtracts the input byte four back, not the output byte, so UndoPictureDelta's running sums
  // restore the original. The first four bytes pass through unchanged.
  for (std::size_t p = 4; p < out.size(); ++p) out[p] = static_cast<uint8_t>(data[p] - data[p - 4]);
  return out;
}

std::vector<uint8_t> EncodePackedPicture(std::span<const uint8_t> bgra, int width, int height, int stages,
                                         const PictureLzTokens& tokens) {
  if (stages < 0) {
    std::vector<uint8_t> best;
    for (int s : {0, int{kPackedRunLengthFlag}, int{kPackedDeltaFlag}, kPackedRunLengthFlag | kPackedDeltaFlag}) {
      std::vector<uint8_t> candidate = EncodePackedPicture(bgra, width, height, s, tokens);
      // On equal sizes the earlier stage set is kept.
      if (best.empty() || candidate.size() < best.size()) best = std::move(candidate);
    }
    return best;
  }
  // The decoder undoes the stages in reverse: LZ, then runs, then delta.
  std::vector<uint8_t> stage(bgra.begin(), bgra.end());
  if (stages & kPackedDeltaFlag) stage = ApplyPictureDelta(stage);
  if (stages & kPackedRunLengthFlag) stage = PackPictureRuns(stage);
  const std::vector<uint8_t> packed = PackPictureLz(stage, tokens);
  std::vector<uint8_t> out(kPackedPictureHeaderSize, 0);
  out[2] = static_cast<uint8_t>(stages & (kPackedRunLengthFlag | kPackedDeltaFlag));
  out[3] = 4;
  platform::StoreLe32(out.data() + 4, static_cast<uint32_t>(packed.size()));
  // The decoder reads this length only when the run-length flag is set.
  platform::StoreLe32(out.data() + 8, static_cast<uint32_t>(stage.size()));
  // Only the low 16 bits of width and height are stored.
  out[12] = static_cast<uint8_t>(width);
  out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height);
  out[15] = static_cast<uint8_t>(height >> 8);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace koru::resources
