#include "platform/blend_rows.h"

#include <algorithm>
#include <array>

#include "platform/vector_level.h"

#if defined(KORU_X86)
#include <immintrin.h>
#endif

namespace koru::platform {
namespace {

constexpr uint32_t kAlpha = 0xFF000000u;

// One pixel of BlendRow; the vector forms compute exactly this.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, const BlendFactors& f) {
  if (f.opaque) s |= kAlpha;
  const uint32_t o = static_cast<uint32_t>(f.opacity);
  const uint32_t bright[4] = {static_cast<uint32_t>(f.blue), static_cast<uint32_t>(f.green),
                              static_cast<uint32_t>(f.red), 255};
  uint32_t channels[4];
  for (int c = 0; c < 4; ++c) channels[c] = Mul255(Mul255((s >> (8 * c)) & 0xFF, bright[c]), o);
  const uint32_t keep = 255 - channels[3];
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    out |= std::min<uint32_t>(channels[c] + Mul255((d >> (8 * c)) & 0xFF, keep), 255) << (8 * c);
  }
  return out;
}

// d + (s - d) * k / 256, toward zero, for one byte lane.
inline uint32_t Lerp(uint32_t d, uint32_t s, int k) {
  const int x = (static_cast<int>(s) - static_cast<int>(d)) * k;
  return static_cast<uint32_t>(static_cast<int>(d) + ((x + ((x >> 31) & 255)) >> 8));
}

inline uint32_t RulePixel(uint32_t d, uint32_t s, int k) {
  s |= kAlpha;
  return Lerp(d & 0xFF, s & 0xFF, k) | (Lerp((d >> 8) & 0xFF, (s >> 8) & 0xFF, k) << 8) |
         (Lerp((d >> 16) & 0xFF, (s >> 16) & 0xFF, k) << 16) | (Lerp(d >> 24, s >> 24, k) << 24);
}

// One pixel of PremultiplyPixels; the vector forms compute exactly this (the
// alpha times 255 is the alpha itself).
inline uint32_t PremultiplyPixel(uint32_t s) {
  const uint32_t a = s >> 24;
  return (a << 24) | (Mul255((s >> 16) & 0xFF, a) << 16) | (Mul255((s >> 8) & 0xFF, a) << 8) | Mul255(s & 0xFF, a);
}

void PremultiplyScalar(uint32_t* d, const uint32_t* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) d[i] = PremultiplyPixel(s[i]);
}

void BlendRowScalar(uint32_t* d, const uint32_t* s, int n, const BlendFactors& f) {
  for (int i = 0; i < n; ++i) d[i] = BlendPixel(s[i], d[i], f);
}

void RuleRowScalar(uint32_t* d, const uint32_t* s, const uint8_t* rule, const uint8_t* k, int n, int stepX = 1) {
  for (int i = 0; i < n; ++i) {
    const int w = k[rule[i]];
    if (w != 0) d[i] = RulePixel(d[i], s[static_cast<std::ptrdiff_t>(i) * stepX], w);
  }
}

// Any source under a rule: S' the colour after brightness (premultiplied), Sa
// its alpha (255 when opaque), D = D + ((S' - D (*) Sa) * k) / 256 per lane.
void RuleRowGeneral(uint32_t* d, const uint32_t* s, int stepX, const uint8_t* rule, const uint8_t* k, int n,
                    const BlendFactors& f) {
  const uint32_t bright[3] = {static_cast<uint32_t>(f.blue), static_cast<uint32_t>(f.green),
                              static_cast<uint32_t>(f.red)};
  for (int i = 0; i < n; ++i) {
    const int w = k[rule[i]];
    if (w == 0) continue;
    const uint32_t sp = s[static_cast<std::ptrdiff_t>(i) * stepX];
    const uint32_t sa = f.opaque ? 255 : sp >> 24;
    const uint32_t dp = d[i];
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      const int shift = 8 * c;
      uint32_t sc = c == 3 ? sa : (sp >> shift) & 0xFF;
      if (c < 3) sc = Mul255(sc, bright[c]);
      const uint32_t dc = (dp >> shift) & 0xFF;
      // S' - D (*) Sa written as a lerp from D (*) Sa, then the part of D the
      // source leaves (D - D (*) Sa) added back.
      const uint32_t covered = Mul255(dc, sa);
      out |= (Lerp(covered, sc, w) + dc - covered) << shift;
    }
    d[i] = out;
  }
}

#if defined(KORU_X86)

// ---- SSE2: four pixels a step ----

// x (*) y in 16-bit lanes (each at most 255). For t = x * y + 128 the two
// shifts ((t >> 8) + t) >> 8 equal the high half of t * 257, checked for
// every pair of bytes.
inline __m128i Mul255x8(__m128i x, __m128i y) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The alpha word of each pixel copied into its four words.
inline __m128i SpreadAlpha(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

void BlendRowSse2(uint32_t* d, const uint32_t* s, int n, const BlendFactors& f) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  const __m128i bright = _mm_set_epi16(255, static_cast<short>(f.red), static_cast<short>(f.green),
                                       static_cast<short>(f.blue), 255, static_cast<short>(f.red),
                                       static_cast<short>(f.green), static_cast<short>(f.blue));
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(f.opacity));
  const __m128i full = _mm_set1_epi16(255);
  const bool tinted = f.red != 255 || f.green != 255 || f.blue != 255;
  const bool faded = f.opacity != 255;
  const bool plain = !tinted && !faded;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (f.opaque) sv = _mm_or_si128(sv, alpha);
    // A source of nothing but zeros leaves the screen; an opaque plain one is a copy.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(sv, zero)) == 0xFFFF) continue;
    if (plain && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alpha), alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    __m128i lo = _mm_unpacklo_epi8(sv, zero);
    __m128i hi = _mm_unpackhi_epi8(sv, zero);
    if (tinted) {
      lo = Mul255x8(lo, bright);
      hi = Mul255x8(hi, bright);
    }
    if (faded) {
      lo = Mul255x8(lo, opacity);
      hi = Mul255x8(hi, opacity);
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i dlo = Mul255x8(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, SpreadAlpha(lo)));
    const __m128i dhi = Mul255x8(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, SpreadAlpha(hi)));
    const __m128i out = _mm_adds_epu8(_mm_packus_epi16(lo, hi), _mm_packus_epi16(dlo, dhi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  BlendRowScalar(d + i, s + i, n - i, f);
}

// Each pixel's colour words times its alpha word, the alpha word times 255.
inline __m128i AlphaMultipliers(__m128i x) {
  const __m128i colours = _mm_set1_epi64x(0x0000FFFFFFFFFFFFll);
  return _mm_or_si128(_mm_and_si128(SpreadAlpha(x), colours), _mm_set1_epi64x(0x00FF000000000000ll));
}

void PremultiplySse2(uint32_t* d, const uint32_t* s, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lo = _mm_unpacklo_epi8(sv, zero);
    const __m128i hi = _mm_unpackhi_epi8(sv, zero);
    const __m128i out = _mm_packus_epi16(Mul255x8(lo, AlphaMultipliers(lo)), Mul255x8(hi, AlphaMultipliers(hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  PremultiplyScalar(d + i, s + i, n - i);
}

void CopyOpaqueSse2(uint32_t* d, const uint32_t* s, int n) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(a, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), _mm_or_si128(b, alpha));
  }
  for (; i < n; ++i) d[i] = s[i] | kAlpha;
}

void ScaleRowSse2(uint32_t* d, const uint32_t* s, int n, int opacity) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i o = _mm_set1_epi16(static_cast<short>(opacity));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i out = _mm_packus_epi16(Mul255x8(_mm_unpacklo_epi8(sv, zero), o),
                                         Mul255x8(_mm_unpackhi_epi8(sv, zero), o));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  for (; i < n; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= Mul255((s[i] >> (8 * c)) & 0xFF, static_cast<uint32_t>(opacity)) << (8 * c);
    d[i] = out;
  }
}

// The rule blend's arithmetic on four pixels whose weights (one per pixel, in
// its four bytes) are `w`: the distances up and down (saturating differences,
// one of them 0) times k / 256, as the high half of (distance * 256k).
inline __m128i RuleMixSse2(__m128i dv, __m128i sv, __m128i w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i kLo = _mm_unpacklo_epi8(zero, w);
  const __m128i kHi = _mm_unpackhi_epi8(zero, w);
  const __m128i up = _mm_subs_epu8(sv, dv);
  const __m128i down = _mm_subs_epu8(dv, sv);
  const __m128i u = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(up, zero), kLo),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(up, zero), kHi));
  const __m128i v = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(down, zero), kLo),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(down, zero), kHi));
  return _mm_sub_epi8(_mm_add_epi8(dv, u), v);
}

void RuleRowSse2(uint32_t* d, const uint32_t* s, const uint8_t* rule, const uint8_t* k, int n) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint32_t k4 = uint32_t{k[rule[i]]} | uint32_t{k[rule[i + 1]]} << 8 | uint32_t{k[rule[i + 2]]} << 16 |
                        uint32_t{k[rule[i + 3]]} << 24;
    if (k4 == 0) continue;
    __m128i w = _mm_cvtsi32_si128(static_cast<int>(k4));
    w = _mm_unpacklo_epi8(w, w);
    w = _mm_unpacklo_epi16(w, w);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), RuleMixSse2(dv, sv, w));
  }
  RuleRowScalar(d + i, s + i, rule + i, k, n - i);
}

// ---- AVX2: eight pixels a step ----

// Times a factor the whole draw shares, one instruction does what Mul255x16
// does in three: for each y there is an m for which the rounded high half
// vpmulhrsw gives, (x * m + 2^14) >> 15, equals x (*) y for every byte x.
// The table holds the least such m; the check below walks every pair.
constexpr int RoundedProduct(int x, int y) {
  return static_cast<int>(Mul255(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

constexpr std::array<int16_t, 256> MakeRoundedFactors() {
  std::array<int16_t, 256> m{};
  for (int y = 0; y < 256; ++y) {
    int least = 0;
    for (int x = 1; x < 256; ++x) {
      // (x * m + 2^14) >> 15 reaches RoundedProduct(x, y) from this m on.
      const int from = RoundedProduct(x, y) * 32768 - 16384;
      if (from > 0) least = std::max(least, (from + x - 1) / x);
    }
    m[static_cast<std::size_t>(y)] = static_cast<int16_t>(least);
  }
  return m;
}

constexpr std::array<int16_t, 256> kRoundedFactors = MakeRoundedFactors();

constexpr bool RoundedFactorsHold() {
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (((x * kRoundedFactors[static_cast<std::size_t>(y)] + 16384) >> 15) != RoundedProduct(x, y)) return false;
    }
  }
  return true;
}
static_assert(RoundedFactorsHold(), "a factor of the table misses a product");

short RoundedFactor(int y) { return kRoundedFactors[static_cast<std::size_t>(std::clamp(y, 0, 255))]; }

KORU_AVX2 inline __m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KORU_AVX2 inline void Store8(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

KORU_AVX2 inline __m256i Mul255x16(__m256i x, __m256i y) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

KORU_AVX2 inline __m256i SpreadAlpha16(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// 255 - alpha of each pixel as 16-bit words, in the order of the low (pick 3
// and 7 of each half) and high (11 and 15) byte unpacks.
KORU_AVX2 inline __m256i KeepLow(__m256i inverse) {
  return _mm256_shuffle_epi8(inverse, _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                                                       3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
}
KORU_AVX2 inline __m256i KeepHigh(__m256i inverse) {
  return _mm256_shuffle_epi8(inverse, _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,  //
                                                       11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
}

struct Avx2Blend {
  __m256i alpha, full;
  __m256i bright, opacity;  // as factors of the rounded multiply
  BlendFactors factors;
};

KORU_AVX2 inline Avx2Blend Avx2BlendOf(const BlendFactors& f) {
  Avx2Blend b;
  b.alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  // The brightness and the opacity as the factors of the rounded multiply.
  const short r = RoundedFactor(f.red), g = RoundedFactor(f.green), l = RoundedFactor(f.blue);
  const short a = RoundedFactor(255);
  b.bright = _mm256_set_epi16(a, r, g, l, a, r, g, l, a, r, g, l, a, r, g, l);
  b.opacity = _mm256_set1_epi16(RoundedFactor(f.opacity));
  b.full = _mm256_set1_epi16(255);
  b.factors = f;
  return b;
}

// 255 less each pixel's alpha word, in its four words (the alpha is at most
// 255, so one byte shuffle moves it).
KORU_AVX2 inline __m256i InverseAlpha16(__m256i x, __m256i full) {
  const __m256i spread = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1,  //
                                          6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
  return _mm256_shuffle_epi8(_mm256_sub_epi16(full, x), spread);
}

// Eight pixels of BlendRow, for the draw's kind: the brightness below full
// (tinted), the opacity below full (faded), neither (plain).
template <bool kTinted, bool kFaded>
KORU_AVX2 inline __m256i BlendEightAvx2(__m256i sv, __m256i dv, const Avx2Blend& b) {
  const __m256i zero = _mm256_setzero_si256();
  if constexpr (!kTinted && !kFaded) {
    // S' = S: only the alpha is needed apart, as the part of D that shows.
    const __m256i inverse = _mm256_xor_si256(sv, _mm256_set1_epi8(-1));
    const __m256i dlo = Mul255x16(_mm256_unpacklo_epi8(dv, zero), KeepLow(inverse));
    const __m256i dhi = Mul255x16(_mm256_unpackhi_epi8(dv, zero), KeepHigh(inverse));
    return _mm256_adds_epu8(sv, _mm256_packus_epi16(dlo, dhi));
  }
  __m256i lo = _mm256_unpacklo_epi8(sv, zero);
  __m256i hi = _mm256_unpackhi_epi8(sv, zero);
  if constexpr (kTinted) {
    lo = _mm256_mulhrs_epi16(lo, b.bright);
    hi = _mm256_mulhrs_epi16(hi, b.bright);
  }
  if constexpr (kFaded) {
    lo = _mm256_mulhrs_epi16(lo, b.opacity);
    hi = _mm256_mulhrs_epi16(hi, b.opacity);
  }
  const __m256i dlo = Mul255x16(_mm256_unpacklo_epi8(dv, zero), InverseAlpha16(lo, b.full));
  const __m256i dhi = Mul255x16(_mm256_unpackhi_epi8(dv, zero), InverseAlpha16(hi, b.full));
  return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), _mm256_packus_epi16(dlo, dhi));
}

template <bool kTinted, bool kFaded>
KORU_AVX2 inline void BlendEightInPlace(uint32_t* d, __m256i sv, const Avx2Blend& b) {
  Store8(d, BlendEightAvx2<kTinted, kFaded>(sv, Load8(d), b));
}

template <bool kOpaque, bool kTinted, bool kFaded>
KORU_AVX2 void BlendRowAvx2(uint32_t* d, const uint32_t* s, int n, const Avx2Blend& b) {
  constexpr bool kPlain = !kTinted && !kFaded;
  int i = 0;
  // Thirty-two pixels a step: a block wholly clear is left, a wholly opaque
  // one copied (plain draws), and any other blended group by group without a
  // look at each group, as a clear group comes out of the blend as the screen
  // was and an opaque plain one as the source. Branching on every group cost
  // more than that, along a picture's soft rim above all.
  for (; i + 32 <= n; i += 32) {
    // Named registers, not an array: an array is put through memory in halves.
    __m256i s0 = Load8(s + i);
    __m256i s1 = Load8(s + i + 8);
    __m256i s2 = Load8(s + i + 16);
    __m256i s3 = Load8(s + i + 24);
    if constexpr (kOpaque) {
      s0 = _mm256_or_si256(s0, b.alpha);
      s1 = _mm256_or_si256(s1, b.alpha);
      s2 = _mm256_or_si256(s2, b.alpha);
      s3 = _mm256_or_si256(s3, b.alpha);
    } else {
      const __m256i any = _mm256_or_si256(_mm256_or_si256(s0, s1), _mm256_or_si256(s2, s3));
      if (_mm256_testz_si256(any, any)) continue;
    }
    if constexpr (kPlain) {
      const __m256i all = _mm256_and_si256(_mm256_and_si256(s0, s1), _mm256_and_si256(s2, s3));
      if (_mm256_testc_si256(all, b.alpha)) {
        Store8(d + i, s0);
        Store8(d + i + 8, s1);
        Store8(d + i + 16, s2);
        Store8(d + i + 24, s3);
        continue;
      }
    }
    BlendEightInPlace<kTinted, kFaded>(d + i, s0, b);
    BlendEightInPlace<kTinted, kFaded>(d + i + 8, s1, b);
    BlendEightInPlace<kTinted, kFaded>(d + i + 16, s2, b);
    BlendEightInPlace<kTinted, kFaded>(d + i + 24, s3, b);
  }
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if constexpr (kOpaque) sv = _mm256_or_si256(sv, b.alpha);
    // A source of nothing but zeros leaves the screen; an opaque plain one is a copy.
    if (_mm256_testz_si256(sv, sv)) continue;
    if (kPlain && _mm256_testc_si256(sv, b.alpha)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
      continue;
    }
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), BlendEightAvx2<kTinted, kFaded>(sv, dv, b));
  }
  if (i == n) return;
  // The last pixels (a masked store costs more than the arithmetic): four in
  // the low half of the registers, the rest one by one; clear ones, as above,
  // leave the screen (a glyph cell's right margin is mostly clear).
  if (i + 4 <= n) {
    __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if constexpr (kOpaque) four = _mm_or_si128(four, _mm256_castsi256_si128(b.alpha));
    if (!_mm_testz_si128(four, four)) {
      const __m256i sv = _mm256_zextsi128_si256(four);
      const __m256i dv = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                       _mm256_castsi256_si128(BlendEightAvx2<kTinted, kFaded>(sv, dv, b)));
    }
    i += 4;
  }
  for (; i < n; ++i) {
    if (s[i] != 0 || kOpaque) d[i] = BlendPixel(s[i], d[i], b.factors);
  }
}

template <bool kOpaque, bool kTinted, bool kFaded>
KORU_AVX2 void BlendRowsAvx2(uint32_t* d, std::size_t dStride, const uint32_t* s, std::size_t sStride, int width,
                             int height, const Avx2Blend& b) {
  for (int j = 0; j < height; ++j, d += dStride, s += sStride) BlendRowAvx2<kOpaque, kTinted, kFaded>(d, s, width, b);
}

KORU_AVX2 void BlendRectAvx2(uint32_t* d, std::size_t dStride, const uint32_t* s, std::size_t sStride, int width,
                             int height, const BlendFactors& f) {
  const Avx2Blend b = Avx2BlendOf(f);
  const bool tinted = f.red != 255 || f.green != 255 || f.blue != 255;
  const bool faded = f.opacity != 255;
  // The draw's kind chosen once for the whole rectangle.
  using Rows = void (*)(uint32_t*, std::size_t, const uint32_t*, std::size_t, int, int, const Avx2Blend&);
  static constexpr Rows kRows[2][2][2] = {
      {{BlendRowsAvx2<false, false, false>, BlendRowsAvx2<false, false, true>},
       {BlendRowsAvx2<false, true, false>, BlendRowsAvx2<false, true, true>}},
      {{BlendRowsAvx2<true, false, false>, BlendRowsAvx2<true, false, true>},
       {BlendRowsAvx2<true, true, false>, BlendRowsAvx2<true, true, true>}}};
  kRows[f.opaque][tinted][faded](d, dStride, s, sStride, width, height, b);
}

KORU_AVX2 inline __m256i AlphaMultipliers16(__m256i x) {
  const __m256i colours = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
  return _mm256_or_si256(_mm256_and_si256(SpreadAlpha16(x), colours), _mm256_set1_epi64x(0x00FF000000000000ll));
}

KORU_AVX2 void PremultiplyAvx2(uint32_t* d, const uint32_t* s, std::size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i lo = _mm256_unpacklo_epi8(sv, zero);
    const __m256i hi = _mm256_unpackhi_epi8(sv, zero);
    const __m256i out =
        _mm256_packus_epi16(Mul255x16(lo, AlphaMultipliers16(lo)), Mul255x16(hi, AlphaMultipliers16(hi)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
  }
  PremultiplySse2(d + i, s + i, n - i);
}

KORU_AVX2 void CopyOpaqueAvx2(uint32_t* d, const uint32_t* s, int n) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(a, alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_or_si256(b, alpha));
  }
  CopyOpaqueSse2(d + i, s + i, n - i);
}

KORU_AVX2 void ScaleRowAvx2(uint32_t* d, const uint32_t* s, int n, int opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i o = _mm256_set1_epi16(RoundedFactor(opacity));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i out = _mm256_packus_epi16(_mm256_mulhrs_epi16(_mm256_unpacklo_epi8(sv, zero), o),
                                            _mm256_mulhrs_epi16(_mm256_unpackhi_epi8(sv, zero), o));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
  }
  ScaleRowSse2(d + i, s + i, n - i, opacity);
}

// The same arithmetic with one multiply: one of the two distances is 0, so
// their OR is the distance, moved by up or down as the source lies.
KORU_AVX2 inline __m256i RuleMixAvx2(__m256i dv, __m256i sv, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i kLo = _mm256_unpacklo_epi8(zero, w);
  const __m256i kHi = _mm256_unpackhi_epi8(zero, w);
  const __m256i down = _mm256_subs_epu8(dv, sv);
  const __m256i distance = _mm256_or_si256(_mm256_subs_epu8(sv, dv), down);
  const __m256i moved = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(distance, zero), kLo),
                                            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(distance, zero), kHi));
  return _mm256_blendv_epi8(_mm256_sub_epi8(dv, moved), _mm256_add_epi8(dv, moved), _mm256_cmpeq_epi8(down, zero));
}

// Thirty-two weights at once: for the rule values below 128 (positive as
// signed bytes) the shuffle index walks down by 16 a row; a row the value
// has not reached gives a negative index, which the shuffle answers with 0,
// so the XOR of the rows reached is the entry itself. The values from 128
// up take the same walk from value - 128 over rows 8-15; each half stays
// negative (saturated) over the other's rows.
KORU_AVX2 inline __m256i LookUpWeights(__m256i v, const RuleWeights& w) {
  const __m256i step = _mm256_set1_epi8(16);
  __m256i low = v;
  __m256i high = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i* row = reinterpret_cast<const __m256i*>(w.chained);
  __m256i out = _mm256_xor_si256(_mm256_shuffle_epi8(_mm256_load_si256(row), low),
                                  _mm256_shuffle_epi8(_mm256_load_si256(row + 8), high));
  for (int r = 1; r < 8; ++r) {
    low = _mm256_subs_epi8(low, step);
    high = _mm256_subs_epi8(high, step);
    out = _mm256_xor_si256(out, _mm256_shuffle_epi8(_mm256_load_si256(row + r), low));
    out = _mm256_xor_si256(out, _mm256_shuffle_epi8(_mm256_load_si256(row + 8 + r), high));
  }
  return out;
}

// The same for values that all lie in the ramp's band or outside the ramp:
// the walk covers the band's rows alone (each value less the band's base is
// 0-127 there), and a value before the ramp weighs 0, one past it 255.
KORU_AVX2 inline __m256i LookUpBandWeights(__m256i v, const RuleWeights& w) {
  const __m256i step = _mm256_set1_epi8(16);
  __m256i index = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(w.bandBase)));
  const __m256i* row = reinterpret_cast<const __m256i*>(w.band);
  __m256i out = _mm256_shuffle_epi8(_mm256_load_si256(row), index);
  for (int r = 1; r < w.bandRows; ++r) {
    index = _mm256_subs_epi8(index, step);
    out = _mm256_xor_si256(out, _mm256_shuffle_epi8(_mm256_load_si256(row + r), index));
  }
  if (w.zeroBelow > 0) {
    const __m256i lastZero = _mm256_set1_epi8(static_cast<char>(w.zeroBelow - 1));
    out = _mm256_andnot_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(v, lastZero), v), out);
  }
  if (w.fullFrom < 256) {
    const __m256i firstFull = _mm256_set1_epi8(static_cast<char>(w.fullFrom));
    out = _mm256_or_si256(out, _mm256_cmpeq_epi8(_mm256_max_epu8(v, firstFull), v));
  }
  return out;
}

// Weight 255, where a wipe has passed: a distance x moves x * 255 / 256 = x - (x != 0),
// so each byte ends one short of the source, on the side it came from.
KORU_AVX2 inline __m256i RuleFullAvx2(__m256i dv, __m256i sv) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i up = _mm256_min_epu8(_mm256_subs_epu8(sv, dv), one);
  const __m256i down = _mm256_min_epu8(_mm256_subs_epu8(dv, sv), one);
  return _mm256_add_epi8(_mm256_sub_epi8(sv, up), down);
}

constexpr int kRulePrefetchAhead = 128;  // pixels

KORU_AVX2 void RuleRowAvx2(uint32_t* d, const uint32_t* s, const uint8_t* rule, const RuleWeights& w, int n) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(kAlpha));
  // Byte j of a pixel's weight word comes from weight byte j / 4 of its
  // group of eight (the group's 64 bits put in both halves first).
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  // Where a wipe has not come yet or has passed, a run of values lies wholly
  // below zeroBelow or from fullFrom on: no lookup is needed to know the weights.
  const __m256i lastZero = _mm256_set1_epi8(static_cast<char>(std::clamp(w.zeroBelow - 1, 0, 255)));
  const __m256i firstFull = _mm256_set1_epi8(static_cast<char>(std::min(w.fullFrom, 255)));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    // The blocks a wipe has not reached are skipped, and the processor's own
    // prefetch loses the two pictures' streams at each skip: both are asked
    // for four blocks ahead (a prefetch past the row's end does no harm).
    // The addresses are formed as numbers, as they may lie past the pictures.
    for (std::uintptr_t line = 0; line < 32 * 4; line += 64) {
      const std::uintptr_t ahead = (static_cast<std::uintptr_t>(i) + kRulePrefetchAhead) * 4 + line;
      _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(s) + ahead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(d) + ahead), _MM_HINT_T0);
    }
    const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rule + i));
    if (w.zeroBelow > 0 && _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(values, lastZero), values)) == -1) {
      continue;
    }
    uint32_t* dp = d + i;
    const uint32_t* sp = s + i;
    if (w.fullFrom < 256 && _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(values, firstFull), values)) == -1) {
      for (int g = 0; g < 32; g += 8) Store8(dp + g, RuleFullAvx2(Load8(dp + g), _mm256_or_si256(Load8(sp + g), alpha)));
      continue;
    }
    const __m256i weights = w.bandRows > 0 ? LookUpBandWeights(values, w) : LookUpWeights(values, w);
    if (_mm256_testz_si256(weights, weights)) continue;
    // The weights stay in the vector unit, and all four groups are blended
    // alike: a branch on each group's weights (taken or not as the rule's
    // noise falls) and moving them out through memory cost more than blending
    // a group of weight 0, which gives the screen pixels back as they were.
    const __m256i k[4] = {_mm256_shuffle_epi8(_mm256_permute4x64_epi64(weights, 0x00), spread),
                          _mm256_shuffle_epi8(_mm256_permute4x64_epi64(weights, 0x55), spread),
                          _mm256_shuffle_epi8(_mm256_permute4x64_epi64(weights, 0xAA), spread),
                          _mm256_shuffle_epi8(_mm256_permute4x64_epi64(weights, 0xFF), spread)};
    for (int g = 0; g < 4; ++g) {
      Store8(dp + 8 * g, RuleMixAvx2(Load8(dp + 8 * g), _mm256_or_si256(Load8(sp + 8 * g), alpha), k[g]));
    }
  }
  RuleRowSse2(d + i, s + i, rule + i, w.k, n - i);
}

#endif  // KORU_X86

}  // namespace

void PrepareRuleWeights(RuleWeights& w) {
  w.zeroBelow = 0;
  while (w.zeroBelow < 256 && w.k[w.zeroBelow] == 0) ++w.zeroBelow;
  w.fullFrom = 256;
  while (w.fullFrom > 0 && w.k[w.fullFrom - 1] == 255) --w.fullFrom;
  for (int r = 0; r < 16; ++r) {
    for (int j = 0; j < 16; ++j) {
      const uint8_t before = (r % 8 == 0) ? 0 : w.k[(r - 1) * 16 + j];
      w.chained[r][j] = w.chained[r][16 + j] = static_cast<uint8_t>(w.k[r * 16 + j] ^ before);
    }
  }
  w.bandBase = w.zeroBelow & ~15;
  w.bandRows = 0;
  if (w.zeroBelow < w.fullFrom && w.fullFrom - 1 - w.bandBase < 128) {
    w.bandRows = (w.fullFrom - 1 - w.bandBase) / 16 + 1;
    for (int r = 0; r < w.bandRows; ++r) {
      for (int j = 0; j < 16; ++j) {
        const int v = w.bandBase + r * 16 + j;
        const uint8_t before = r == 0 ? 0 : w.k[v - 16];
        w.band[r][j] = w.band[r][16 + j] = static_cast<uint8_t>(w.k[v] ^ before);
      }
    }
  }
}

void BlendRect(uint32_t* d, std::size_t dStride, const uint32_t* s, std::size_t sStride, int width, int height,
               const BlendFactors& f) {
  const bool copy = f.opaque && f.Plain();
#if defined(KORU_X86)
  if (VectorLevel() == 2) {
    if (!copy) return BlendRectAvx2(d, dStride, s, sStride, width, height, f);
    for (int j = 0; j < height; ++j, d += dStride, s += sStride) CopyOpaqueAvx2(d, s, width);
    return;
  }
  for (int j = 0; j < height; ++j, d += dStride, s += sStride) {
    if (copy) {
      CopyOpaqueSse2(d, s, width);
    } else {
      BlendRowSse2(d, s, width, f);
    }
  }
#else
  for (int j = 0; j < height; ++j, d += dStride, s += sStride) BlendRowScalar(d, s, width, f);
#endif
}

void BlendRow(uint32_t* d, const uint32_t* s, int n, const BlendFactors& f) { BlendRect(d, 0, s, 0, n, 1, f); }

void FillPixels(uint32_t* d, std::size_t n, uint32_t value) {
  std::size_t i = 0;
#if defined(KORU_X86)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 8 <= n; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), v);
  }
#endif
  for (; i < n; ++i) d[i] = value;
}

void PremultiplyPixels(uint32_t* d, const uint32_t* s, std::size_t n) {
#if defined(KORU_X86)
  if (VectorLevel() == 2) return PremultiplyAvx2(d, s, n);
  PremultiplySse2(d, s, n);
#else
  PremultiplyScalar(d, s, n);
#endif
}

void CopyOpaquePixels(uint32_t* d, const uint32_t* s, std::size_t n) {
#if defined(KORU_X86)
  // In pieces short enough for the loops' counters.
  constexpr std::size_t kPiece = std::size_t{1} << 24;
  for (std::size_t i = 0; i < n; i += kPiece) {
    const int count = static_cast<int>(std::min(kPiece, n - i));
    if (VectorLevel() == 2) {
      CopyOpaqueAvx2(d + i, s + i, count);
    } else {
      CopyOpaqueSse2(d + i, s + i, count);
    }
  }
#else
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i] | kAlpha;
#endif
}

void ScaleRow(uint32_t* d, const uint32_t* s, int n, int opacity) {
#if defined(KORU_X86)
  if (VectorLevel() == 2) return ScaleRowAvx2(d, s, n, opacity);
  ScaleRowSse2(d, s, n, opacity);
#else
  for (int i = 0; i < n; ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= Mul255((s[i] >> (8 * c)) & 0xFF, static_cast<uint32_t>(opacity)) << (8 * c);
    d[i] = out;
  }
#endif
}

void RuleBlendRow(uint32_t* d, const uint32_t* s, int stepX, const uint8_t* rule, const RuleWeights& w, int n,
                  const BlendFactors& f) {
  const bool full = f.red == 255 && f.green == 255 && f.blue == 255;
  if (!f.opaque || !full) return RuleRowGeneral(d, s, stepX, rule, w.k, n, f);
  if (stepX != 1) return RuleRowScalar(d, s, rule, w.k, n, stepX);
#if defined(KORU_X86)
  if (VectorLevel() == 2) return RuleRowAvx2(d, s, rule, w, n);
  RuleRowSse2(d, s, rule, w.k, n);
#else
  RuleRowScalar(d, s, rule, w.k, n);
#endif
}

}  // namespace koru::platform
