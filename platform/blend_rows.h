// The pixel loops of the drawing layer, one row at a time, written for the
// processor's vector unit in the form VectorLevel() chooses. Every form gives
// the same bytes as the formulas in kit_draw.h and kit_rule.h, pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace koru::platform {

// x (*) y: the rounded product x * y / 255 of two values 0..255.
constexpr uint32_t Mul255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return ((t >> 8) + t) >> 8;
}

// What a graph draw multiplies its pixels by: the brightness of each colour
// channel and the opacity, each 0..255; `opaque` draws take the source alpha
// as 255 whatever the top byte holds.
struct BlendFactors {
  int opacity = 255;
  int red = 255, green = 255, blue = 255;
  bool opaque = false;
  bool Plain() const { return opacity == 255 && red == 255 && green == 255 && blue == 255; }
};

// d[i] = S' + d[i] (*) (255 - S'a) for n pixels, S' the source pixel s[i]
// after brightness and opacity (kit_draw.h). An opaque plain draw copies.
void BlendRow(uint32_t* d, const uint32_t* s, int n, const BlendFactors& f);
// The same for `height` rows of `width` pixels, each row `dStride` and
// `sStride` pixels after the one before.
void BlendRect(uint32_t* d, std::size_t dStride, const uint32_t* s, std::size_t sStride, int width, int height,
               const BlendFactors& f);

// n pixels set to `value`.
void FillPixels(uint32_t* d, std::size_t n, uint32_t value);

// n pixels of straight alpha premultiplied: each colour channel c of a pixel
// whose alpha is a becomes c (*) a, the alpha stays. `d` may be `s`.
void PremultiplyPixels(uint32_t* d, const uint32_t* s, std::size_t n);
// n pixels copied with their alpha set to 255, as BlendRect's opaque copy
// would; `d` may be `s`. Stored through the cache: a whole screen copied for a
// frame's background is read again by every draw over it (stores that pass the
// cache by would leave those draws to fetch it back from memory).
void CopyOpaquePixels(uint32_t* d, const uint32_t* s, std::size_t n);

// Each pixel of a premultiplied row times the opacity, channel by channel
// (alpha included): the row as a draw at that opacity would put it on black.
void ScaleRow(uint32_t* d, const uint32_t* s, int n, int opacity);

// The weight of each rule value for one draw, with the same table laid out
// for the vector lookup: sixteen rows of sixteen entries, each row stored
// twice (once per half of an AVX2 register) and each row of a half (0-7,
// 8-15) XORed with the row before it, so that a chain of byte shuffles over
// the rows adds up to the one entry wanted.
// `zeroBelow` and `fullFrom` bound the values between them: every value below
// the one weighs 0, every value from the other on 255 (256: none), so a run of
// rule values all on one side needs no lookup.
// The values from zeroBelow up to fullFrom (the wipe's ramp), when they lie
// within eight rows of sixteen, are chained the same way in `band` from row
// bandBase / 16 on, so that a lookup walks only the ramp's rows (bandRows 0:
// the ramp is wider, and the lookup walks all sixteen).
struct RuleWeights {
  uint8_t k[256];
  alignas(32) uint8_t chained[16][32];
  alignas(32) uint8_t band[8][32];
  int zeroBelow = 0;
  int fullFrom = 256;
  int bandBase = 0;
  int bandRows = 0;
};
void PrepareRuleWeights(RuleWeights& w);  // fills the rest from `k`

// The rule blend of kit_rule.h for n pixels: destination pixel i takes source
// pixel s[i * stepX] (stepX 1 or -1) with the weight k[rule[i]], which already
// holds the opacity (the factors' own opacity is not used). An opaque source
// at full brightness, drawn forward, takes the vector form:
// d[i] += ((s[i] | alpha) - d[i]) * k / 256 per byte lane, toward zero.
void RuleBlendRow(uint32_t* d, const uint32_t* s, int stepX, const uint8_t* rule, const RuleWeights& w, int n,
                  const BlendFactors& f);

}  // namespace koru::platform
