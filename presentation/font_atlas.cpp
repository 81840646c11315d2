#include "presentation/font_atlas.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/font_face.h"
#include "platform/fresh_state.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/regular_file.h"
#include "platform/sjis.h"
#include "platform/vector_level.h"
#include "state/registry.h"

#if defined(KORU_X86)
#include <immintrin.h>
#endif

namespace koru::presentation {

namespace {

constexpr int kHeartCode = 0x819F;  // ◆
// Larger free sizes are refused: nothing the engine lays out comes near, and the
// planes' size must stay far from overflowing.
constexpr int kMaxFreeSize = 2048;

// A picture's pixels as the glyph code reads them: the blue bytes of rows of
// BGRA (soft images) or BGR (the heart bitmap) pixels.
struct PictureView {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;
  const uint8_t* pixels = nullptr;
  bool Valid() const { return pixels && width > 0 && height > 0; }
  uint8_t Blue(int x, int y) const {
    return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                  static_cast<std::size_t>(bytesPerPixel)];
  }
};

PictureView ViewOf(int softImage) {
  PictureView view;
  if (softImage < 0) return view;
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(softImage, &w, &h) != 0) return view;
  view.pixels = platform::KitGetSoftImagePixels(softImage);
  view.width = w;
  view.height = h;
  return view;
}

// Everything a glyph render reads besides the face, captured once so that
// several renderers can work at the same time.
struct RenderSettings {
  int cellWidth = 0;
  int cellHeight = 0;
  int fontSize = 0;
  int yAdjust = 0;
  bool primitive = false;
  bool meiryo = false;
  bool heart = false;
  PictureView heartPicture;
  std::vector<std::pair<int, PictureView>> gaiji;  // code, picture
};

const std::string& MeiryoName() {
  static const std::string name = platform::Utf8ToSjis("メイリオ").value_or(std::string());
  return name;
}

RenderSettings CurrentSettings() {
  RenderSettings s;
  s.cellWidth = gGlyphCellWidth;
  s.cellHeight = gGlyphCellHeight;
  s.fontSize = gFontSize;
  s.yAdjust = gFontYAdjust;
  s.primitive = gFontPrimitive != 0;
  s.meiryo = gFontName == MeiryoName();
  const platform::Bitmap24& heart = state::gConfig.heartBitmap;
  if (heart.pixels.size() >= static_cast<std::size_t>(heart.width) * static_cast<std::size_t>(heart.height) * 3) {
    s.heartPicture.width = heart.width;
    s.heartPicture.height = heart.height;
    s.heartPicture.bytesPerPixel = 3;
    s.heartPicture.pixels = heart.pixels.data();
  }
  s.heart = state::gConfig.heartGlyph != 0 && s.heartPicture.Valid();
  const std::size_t pairs = std::min<std::size_t>(gGaijiChars.size() / 2, kGaijiMax);
  for (std::size_t k = 0; k < pairs; ++k) {
    const int code = static_cast<uint8_t>(gGaijiChars[2 * k]) * 256 + static_cast<uint8_t>(gGaijiChars[2 * k + 1]);
    PictureView view = ViewOf(gGaijiGraphs[k]);
    if (view.Valid()) s.gaiji.emplace_back(code, view);
  }
  return s;
}

// Fonts are sized in points at the screen's density: the size scaled here and
// rendered at that density comes out the same number of pixels on any screen.
int ScaleForScreenDpi(int value) { return value * 96 / platform::GetScreenDpi(); }

// One renderer per thread: a face and the scratch buffers of one glyph.
struct GlyphRenderer {
  platform::FontRasterizer raster;
  bool open = false;
  int points = 0;
  platform::GlyphBitmap bitmap;
  std::vector<uint8_t> source;  // source box of pictures and canvas text
  std::vector<uint8_t> work;    // blur scratch

  bool Open(const platform::FontFileRef& ref, bool bold) {
    open = raster.Open(ref, bold);
    points = 0;
    return open;
  }
  bool UseSize(int pt) {
    if (!open || pt <= 0) return false;
    if (pt != points) {
      if (!raster.SetPointSize(pt, platform::GetScreenDpi())) return false;
      points = pt;
    }
    return true;
  }
  uint8_t* Work(int w, int h) {
    work.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    return work.data();
  }
};

// A grey level 0-64 as intensity: four times, 64 and above full.
inline uint8_t Level(uint8_t v) { return v == 0 ? 0 : (v > 63 ? 255 : static_cast<uint8_t>(v * 4)); }

void LevelRow(const uint8_t* src, uint8_t* dst, int n) {
  int x = 0;
#if defined(KORU_X86)
  // Four times with saturation is the same: 4 v up to 252, 255 from 64 on.
  for (; x + 16 <= n; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    v = _mm_adds_epu8(v, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_adds_epu8(v, v));
  }
#endif
  for (; x < n; ++x) dst[x] = Level(src[x]);
}

// Renders `code` into `planes` (intensity then edge, w x h each). size 0 makes an
// atlas cell, a size above 0 a free-size glyph. The planes are cleared first, so
// a code without a glyph leaves them empty.
void RenderInto(GlyphRenderer& r, const RenderSettings& s, int code, int size, uint8_t* planes, int w, int h) {
  const std::size_t planeBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::memset(planes, 0, planeBytes * 2);
  if (w <= 0 || h <= 0 || code < 0 || code > 0xFFFF) return;
  const bool freeSize = size > 0;
  const int faceCorrection = freeSize ? s.fontSize / 8 : s.fontSize / 3;
  const int points = ScaleForScreenDpi(freeSize ? size : s.fontSize);
  const char32_t codePoint = platform::SjisCodeToCodePoint(static_cast<uint16_t>(code));

  const bool outline = r.UseSize(points) && r.raster.RenderGray65(codePoint, &r.bitmap);
  const uint8_t* src = nullptr;
  int stride = 0, boxW = 0, boxH = 0, left = 0, top = 0;
  if (s.primitive) {
    // Canvas text: the character drawn at the top-left of a cell-sized canvas.
    boxW = w;
    boxH = h;
    r.source.assign(planeBytes, 0);
    if (outline) {
      const int x0 = r.bitmap.originX;
      const int y0 = r.raster.Ascent() - r.bitmap.originY;
      for (int y = 0; y < r.bitmap.height; ++y) {
        const int cy = y0 + y;
        if (cy < 0 || cy >= boxH) continue;
        for (int x = 0; x < r.bitmap.width; ++x) {
          const int cx = x0 + x;
          if (cx < 0 || cx >= boxW) continue;
          const uint8_t l = r.bitmap.levels[static_cast<std::size_t>(y) * r.bitmap.pitch + x];
          r.source[static_cast<std::size_t>(cy) * boxW + cx] = l >= 64 ? 255 : static_cast<uint8_t>(l * 4);
        }
      }
      src = r.source.data();
      stride = boxW;
    }
    left = 0;
    top = 4;
  } else if (outline) {
    src = r.bitmap.levels.data();
    stride = r.bitmap.pitch;
    boxW = r.bitmap.width;
    boxH = r.bitmap.height;
    left = r.bitmap.originX + (freeSize ? 2 : 0);
    top = r.raster.Ascent() - r.bitmap.originY - s.yAdjust + 6;
  }
  if (s.meiryo) top -= faceCorrection;

  if (s.heart && code == kHeartCode) {
    // The heart picture, resampled from its top-left 64 x 64 pixels over the ◆'s box.
    if (!outline || s.primitive) {
      if (outline) {
        boxW = r.bitmap.width;
        boxH = r.bitmap.height;
        left = r.bitmap.originX + (freeSize ? 2 : 0);
      } else {
        boxW = s.cellWidth - 8;
        boxH = s.cellHeight - 10;
        left = 0;
      }
    }
    const PictureView& p = s.heartPicture;
    auto blue = [&](int x, int y) -> int { return (x < p.width && y < p.height) ? p.Blue(x, y) : 0; };
    if (boxW > 0 && boxH > 0) {
      r.source.assign(static_cast<std::size_t>(boxW) * static_cast<std::size_t>(boxH), 0);
      for (int i = 0; i < boxH; ++i) {
        const int e = i * 640 / boxH;
        for (int j = 0; j < boxW; ++j) {
          const int o = j * 640 / boxW;
          const int a = blue(o / 10, e / 10), b = blue(o / 10 + 1, e / 10), c = blue(o / 10, e / 10 + 1);
          r.source[static_cast<std::size_t>(i) * boxW + j] =
              static_cast<uint8_t>((a * (20 - e % 10 - o % 10) + b * (o % 10) + c * (e % 10)) / 20);
        }
      }
      src = r.source.data();
      stride = boxW;
    }
    top = 4;
  }

  for (const auto& [gaijiCode, p] : s.gaiji) {
    if (gaijiCode != code) continue;
    boxW = s.cellWidth - 8;
    boxH = s.cellHeight - 10;
    if (boxW > 0 && boxH > 0) {
      r.source.assign(static_cast<std::size_t>(boxW) * static_cast<std::size_t>(boxH), 0);
      for (int i = 0; i < boxH; ++i) {
        const int sy = p.height * i / boxH;
        for (int j = 0; j < boxW; ++j) {
          r.source[static_cast<std::size_t>(i) * boxW + j] = p.Blue(p.width * j / boxW, sy);
        }
      }
      src = r.source.data();
      stride = boxW;
    }
    top = 4;
    left = 0;
    break;
  }

  if (!src) return;
  if (top < 0) top = 0;
  uint8_t* intensity = planes;
  for (int y = 0; y < boxH; ++y) {
    const int ty = top + y;
    if (ty >= h) break;
    const uint8_t* row = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    uint8_t* out = intensity + static_cast<std::size_t>(ty) * static_cast<std::size_t>(w);
    const int x0 = std::max(0, -left);
    const int x1 = std::min(boxW, w - left);
    if (x1 > x0) LevelRow(row + x0, out + left + x0, x1 - x0);
  }
  BuildEdgePlane(intensity, planes + planeBytes, r.Work(w, h), w, h);
}

// The codes the atlas build draws, in ascending order.
const std::vector<int>& AtlasCodes() {
  static const std::vector<int> codes = [] {
    std::vector<int> list;
    for (int c = 32; c <= 126; ++c) list.push_back(c);
    for (int c = 161; c <= 223; ++c) list.push_back(c);
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail != 0x7F) list.push_back(lead * 256 + trail);
      }
    }
    return list;
  }();
  return codes;
}

// The renderer of single glyphs outside an atlas build, kept open between calls.
struct SharedRenderer {
  GlyphRenderer renderer;
  std::string face;
  int bold = -1;
};

GlyphRenderer& RendererForCurrentFont() {
  static SharedRenderer shared;
  if (shared.face != gFontName || shared.bold != gFontBold || !shared.renderer.open) {
    shared.renderer.Open(platform::FindFontFile(gFontName, gFontBold != 0), gFontBold != 0);
    shared.face = gFontName;
    shared.bold = gFontBold;
  }
  return shared.renderer;
}

void RenderAtlasCells(const RenderSettings& settings) {
  const std::vector<int>& codes = AtlasCodes();
  const platform::FontFileRef ref = platform::FindFontFile(gFontName, gFontBold != 0);
  const bool bold = gFontBold != 0;
  const int w = settings.cellWidth, h = settings.cellHeight;
  const std::size_t cellBytes = static_cast<std::size_t>(gGlyphCellBytes);
  constexpr std::size_t kChunk = 64;
  const std::size_t chunks = (codes.size() + kChunk - 1) / kChunk;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    GlyphRenderer renderer;
    renderer.Open(ref, bold);
    for (std::size_t chunk = next++; chunk < chunks; chunk = next++) {
      const std::size_t end = std::min(codes.size(), (chunk + 1) * kChunk);
      for (std::size_t i = chunk * kChunk; i < end; ++i) {
        const int number = GlyphNumber(codes[i]);
        RenderInto(renderer, settings, codes[i], 0, gGlyphAtlas.data() + cellBytes * number, w, h);
      }
    }
  };
  int threads = gFontAtlasThreads > 0 ? gFontAtlasThreads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, 16);
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

// The font settings go to the user's settings so that the next start finds the
// same face and size. Each write reaches the disk before it returns, so only
// values that differ from what is stored are written (a missing value reads as
// the default the settings loader uses, which is the same value).
void RecordFontSettings() {
  if (state::ReadUserString("FONT_NAME", "") != gFontName) state::WriteUserString("FONT_NAME", gFontName);
  const std::pair<const char*, int32_t> numbers[] = {
      {"FONT_BOLD", gFontBold}, {"FONT_ADJ", gFontAdjust}, {"FONT_Y_ADJ", gFontYAdjust}};
  for (const auto& [name, value] : numbers) {
    if (state::ReadUserInt(name, 0) != value) state::WriteUserInt(name, value);
  }
}

void FillHeader(uint8_t* header) {
  std::memset(header, 0, kFontAtlasHeaderBytes);
  header[0] = static_cast<uint8_t>(gGlyphCellWidth & 0xFF);
  header[1] = static_cast<uint8_t>(gGlyphCellHeight & 0xFF);
  std::memcpy(header + 2, gFontName.data(), std::min<std::size_t>(gFontName.size(), kFontAtlasFaceBytes));
}

// The atlas built and not yet written, with the cell size and face it was built for.
struct UnsavedBuild {
  bool pending = false;
  int cellWidth = 0;
  int cellHeight = 0;
  std::string face;
};
UnsavedBuild gUnsaved;
KORU_FRESH_STATE(FontAtlasLocals, gUnsaved);

// Through the atomic writer, so that a reader never sees a half-written atlas
// and a link planted under the temporary's name is never written through.
bool WriteAtlasFile() {
  uint8_t header[kFontAtlasHeaderBytes];
  FillHeader(header);
  const std::string_view pieces[] = {
      std::string_view(reinterpret_cast<const char*>(header), sizeof header),
      std::string_view(reinterpret_cast<const char*>(gGlyphAtlas.data()), gGlyphAtlas.size())};
  return platform::WriteFileAtomically(kFontAtlasFileName, pieces, 0666);
}

}  // namespace

int GlyphNumber(int code) {
  if (code >= 32 && code <= 223) return code - 32;
  const int lead = code >> 8, trail = code & 0xFF;
  if (code > 0xFFFF || trail < 0x40 || trail > 0xFC) return -1;
  if (lead >= 0x81 && lead <= 0x9F) return 192 + (lead - 0x81) * 189 + (trail - 0x40);
  if (lead >= 0xE0 && lead <= 0xEF) return 6051 + (lead - 0xE0) * 189 + (trail - 0x40);
  return -1;
}

bool IsDrawnAtlasCode(int code) {
  if (code < 256) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
  return GlyphNumber(code) >= 0 && (code & 0xFF) != 0x7F;
}

void SetGlyphCellSize() {
  gGlyphCellWidth = gFontSize + 12;
  gGlyphCellHeight = gFontSize + 22;
  gGlyphCellBytes = gGlyphCellWidth * gGlyphCellHeight * 2;
}

const uint8_t* GlyphCellPlanes(int glyphNumber) {
  if (glyphNumber < 0 || glyphNumber >= kGlyphAtlasCells || gGlyphCellBytes <= 0) return nullptr;
  const std::size_t offset = static_cast<std::size_t>(glyphNumber) * static_cast<std::size_t>(gGlyphCellBytes);
  return gGlyphAtlas.Piece(offset, static_cast<std::size_t>(gGlyphCellBytes));
}

namespace {

inline int BlurPixel(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int x, int a) {
  const int sum = (up[x - 1] >> 1) + up[x] + (up[x + 1] >> 1) + mid[x - 1] + 2 * mid[x] + mid[x + 1] +
                  (down[x - 1] >> 1) + down[x] + (down[x + 1] >> 1);
  const int scaled = a * sum;
  return scaled >= 0x80000 ? 255 : scaled >> 11;
}

void BlurRowsScalar(const uint8_t* s, uint8_t* t, int w, int x0, int x1, int y0, int y1, int a) {
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* up = s + static_cast<std::size_t>(y - 1) * w;
    for (int x = x0; x <= x1; ++x) {
      t[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(BlurPixel(up, up + w, up + 2 * w, x, a));
    }
  }
}

#if defined(KORU_X86)

// The vector passes walk down a column of 8 (SSE2) or 16 (AVX2) pixels. The
// weighted sum splits by rows: a row above or below adds its "side" sum
// (r[x-1] >> 1) + r[x] + (r[x+1] >> 1), the middle row its "middle" sum
// r[x-1] + 2 r[x] + r[x+1]; each source row's two sums are made once and used
// by the three rows around it. The sums fit 16 bits, and the two factors the
// edge plane uses scale them without a multiply that could overflow them
// (512 * sum >> 11 = sum >> 2, 384 * sum >> 11 = 3 * sum >> 4); the byte pack
// saturates at 255. The last column of a region is placed to end at its right
// edge, overlapping the one before: the pixels both cover come out the same.

struct Sums128 {
  __m128i side, middle;
};

inline Sums128 RowSums8(const uint8_t* row) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i l = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row - 1)), zero);
  const __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), zero);
  const __m128i r = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 1)), zero);
  return {_mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(l, 1), c), _mm_srli_epi16(r, 1)),
          _mm_add_epi16(_mm_add_epi16(l, r), _mm_slli_epi16(c, 1))};
}

inline __m128i Scale8(__m128i sum, bool half) {
  return half ? _mm_srli_epi16(sum, 2) : _mm_srli_epi16(_mm_add_epi16(sum, _mm_slli_epi16(sum, 1)), 4);
}

void BlurColumnSse2(const uint8_t* s, uint8_t* t, int w, int x, int y0, int y1, bool half) {
  const uint8_t* row = s + static_cast<std::size_t>(y0 - 1) * w + x;
  Sums128 above = RowSums8(row);
  Sums128 here = RowSums8(row + w);
  for (int y = y0; y <= y1; ++y) {
    row += w;
    const Sums128 below = RowSums8(row + w);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(above.side, here.middle), below.side);
    const __m128i scaled = Scale8(sum, half);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(t + static_cast<std::size_t>(y) * w + x), _mm_packus_epi16(scaled, scaled));
    above = here;
    here = below;
  }
}

struct Sums256 {
  __m256i side, middle;
};

KORU_AVX2 inline Sums256 RowSums16(const uint8_t* row) {
  const __m256i l = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row - 1)));
  const __m256i c = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
  const __m256i r = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 1)));
  return {_mm256_add_epi16(_mm256_add_epi16(_mm256_srli_epi16(l, 1), c), _mm256_srli_epi16(r, 1)),
          _mm256_add_epi16(_mm256_add_epi16(l, r), _mm256_slli_epi16(c, 1))};
}

KORU_AVX2 void BlurColumnAvx2(const uint8_t* s, uint8_t* t, int w, int x, int y0, int y1, bool half) {
  const uint8_t* row = s + static_cast<std::size_t>(y0 - 1) * w + x;
  Sums256 above = RowSums16(row);
  Sums256 here = RowSums16(row + w);
  for (int y = y0; y <= y1; ++y) {
    row += w;
    const Sums256 below = RowSums16(row + w);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(above.side, here.middle), below.side);
    const __m256i scaled = half ? _mm256_srli_epi16(sum, 2)
                                : _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_slli_epi16(sum, 1)), 4);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(scaled), _mm256_extracti128_si256(scaled, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + static_cast<std::size_t>(y) * w + x), bytes);
    above = here;
    here = below;
  }
}

#endif  // KORU_X86

// One blur pass over the pixels of rows y0..y1 and columns x0..x1 (all off the border).
void BlurRegion(const uint8_t* s, uint8_t* t, int w, int x0, int x1, int y0, int y1, int a) {
  if (x1 < x0 || y1 < y0) return;
#if defined(KORU_X86)
  const int level = platform::VectorLevel();
  const int width = x1 - x0 + 1;
  const bool half = a == 512;
  if (a == 512 || a == 384) {
    if (level == 2 && width >= 16) {
      for (int x = x0;; x += 16) {
        BlurColumnAvx2(s, t, w, std::min(x, x1 - 15), y0, y1, half);
        if (x + 16 > x1) break;
      }
      return;
    }
    if (width >= 8) {
      for (int x = x0;; x += 8) {
        BlurColumnSse2(s, t, w, std::min(x, x1 - 7), y0, y1, half);
        if (x + 8 > x1) break;
      }
      return;
    }
  }
#endif
  BlurRowsScalar(s, t, w, x0, x1, y0, y1, a);
}

// The box of the non-zero pixels, found eight bytes at a time: the rows are
// ORed into one, whose non-zero bytes are the box's columns. False when the
// plane is blank.
bool InkBox(const uint8_t* plane, int w, int h, int& x0, int& x1, int& y0, int& y1) {
  uint8_t near[512] = {};
  std::vector<uint8_t> far;
  uint8_t* columns = near;
  if (w > static_cast<int>(sizeof near)) {
    far.assign(static_cast<std::size_t>(w), 0);
    columns = far.data();
  }
  y0 = h;
  y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = plane + static_cast<std::size_t>(y) * w;
    uint64_t any = 0;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      uint64_t v, c;
      std::memcpy(&v, row + x, 8);
      std::memcpy(&c, columns + x, 8);
      c |= v;
      std::memcpy(columns + x, &c, 8);
      any |= v;
    }
    for (; x < w; ++x) {
      columns[x] |= row[x];
      any |= row[x];
    }
    if (any == 0) continue;
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (y1 < 0) return false;
  x0 = 0;
  while (columns[x0] == 0) ++x0;
  x1 = w - 1;
  while (columns[x1] == 0) --x1;
  return true;
}

}  // namespace

void BlurPlane(const uint8_t* s, uint8_t* t, int w, int h, int a) {
  if (w >= 3 && h >= 3) BlurRegion(s, t, w, 1, w - 2, 1, h - 2, a);
}

void BuildEdgePlane(const uint8_t* intensity, uint8_t* edge, uint8_t* work, int w, int h) {
  if (w < 3 || h < 3) return;
  // Only the ink's box grows the edge, one pixel a pass; everywhere else every
  // pass gives 0, which the cleared planes already hold.
  int inkX0 = 0, inkX1 = 0, inkY0 = 0, inkY1 = 0;
  if (!InkBox(intensity, w, h, inkX0, inkX1, inkY0, inkY1)) return;
  std::memset(work, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const int factors[4] = {512, 384, 384, 384};
  for (int pass = 1; pass <= 4; ++pass) {
    const uint8_t* source = pass == 1 ? intensity : (pass % 2 == 0 ? work : edge);
    uint8_t* target = pass % 2 == 1 ? work : edge;
    BlurRegion(source, target, w, std::max(1, inkX0 - pass), std::min(w - 2, inkX1 + pass), std::max(1, inkY0 - pass),
               std::min(h - 2, inkY1 + pass), factors[pass - 1]);
  }
}

void GlyphAtlasBytes::assign(std::size_t n, uint8_t value) {
  file_.Close();
  read_.clear();
  owned_.assign(n, value);
}

void GlyphAtlasBytes::UseFile(platform::ReadOnlyFile file, std::size_t offset, std::size_t cellBytes,
                              std::size_t cells) {
  owned_ = std::vector<uint8_t>();
  file_ = std::move(file);
  fileOffset_ = offset;
  cellBytes_ = cellBytes;
  cells_ = cells;
  read_.clear();
  read_.resize(cells);
}

const uint8_t* GlyphAtlasBytes::Piece(std::size_t offset, std::size_t bytes) const {
  if (offset > size() || bytes > size() - offset) return nullptr;
  if (!file_.IsOpen()) return owned_.data() + offset;
  if (bytes != cellBytes_ || offset % cellBytes_ != 0) return data() + offset;
  std::unique_ptr<uint8_t[]>& cell = read_[offset / cellBytes_];
  if (!cell) {
    // Not zero-filled: the read fills it (or zeroes it when the file was cut short).
    cell.reset(new uint8_t[cellBytes_]);
    file_.ReadAt(fileOffset_ + offset, cell.get(), cellBytes_);
  }
  return cell.get();
}

void GlyphAtlasBytes::MakeOwned() const {
  if (!file_.IsOpen()) return;
  std::unique_ptr<uint8_t[]> whole(new uint8_t[cells_ * cellBytes_]);
  file_.ReadAt(fileOffset_, whole.get(), cells_ * cellBytes_);
  owned_.assign(whole.get(), whole.get() + cells_ * cellBytes_);
  file_.Close();
  read_.clear();
}

void BuildFontAtlas() {
  RecordFontSettings();
  if (gGlyphCellBytes <= 0) SetGlyphCellSize();
  gGlyphAtlas.assign(static_cast<std::size_t>(kGlyphAtlasCells) * static_cast<std::size_t>(gGlyphCellBytes), 0);
  RenderAtlasCells(CurrentSettings());
  gUnsaved = UnsavedBuild{true, gGlyphCellWidth, gGlyphCellHeight, gFontName};
}

const platform::StringList& FontNames() {
  if (!gFontNamesListed) {
    // Faces whose languages include Japanese: on Linux their names are often
    // Latin, so a name with a double-byte character is no test of the face.
    gFontNames.items = platform::ListJapaneseFaces();
    gFontNamesListed = true;
  }
  return gFontNames;
}

void SaveBuiltFontAtlas() {
  if (!gUnsaved.pending) return;
  gUnsaved.pending = false;
  // Settings changed since the build would give the file a header its cells do not match.
  if (gUnsaved.cellWidth != gGlyphCellWidth || gUnsaved.cellHeight != gGlyphCellHeight || gUnsaved.face != gFontName ||
      gGlyphAtlas.size() != static_cast<std::size_t>(kGlyphAtlasCells) * static_cast<std::size_t>(gGlyphCellBytes)) {
    return;
  }
  // The written file holds the same cells: reading them from it gives the
  // program's own copy back to the system.
  if (WriteAtlasFile()) LoadFontAtlasFile();
}

bool LoadFontAtlasFile() {
  if (gGlyphCellBytes <= 0) return false;
  platform::ReadOnlyFile file;
  uint8_t header[kFontAtlasHeaderBytes];
  if (!file.Open(kFontAtlasFileName) || !file.ReadAt(0, header, sizeof header)) return false;
  char face[kFontAtlasFaceBytes + 1] = {};
  std::memcpy(face, header + 2, kFontAtlasFaceBytes);
  if (header[0] != gGlyphCellWidth || header[1] != gGlyphCellHeight ||
      std::strncmp(face, gFontName.c_str(), kFontAtlasFaceBytes) != 0) {
    return false;
  }
  // A short file is rebuilt rather than leaving cells of an earlier atlas in place.
  const std::size_t cellBytes = static_cast<std::size_t>(gGlyphCellBytes);
  if (file.size() - kFontAtlasHeaderBytes < static_cast<std::size_t>(kGlyphAtlasCells) * cellBytes) return false;
  gGlyphAtlas.UseFile(std::move(file), kFontAtlasHeaderBytes, cellBytes, kGlyphAtlasCells);
  gUnsaved.pending = false;
  return true;
}

void LoadOrBuildFontAtlas() {
  SetGlyphCellSize();
  if (!LoadFontAtlasFile()) BuildFontAtlas();
}

void RenderGlyph(int code, int size) {
  if (size < 0 || size > kMaxFreeSize) return;
  GlyphRenderer& renderer = RendererForCurrentFont();
  const RenderSettings settings = CurrentSettings();
  if (size == 0) {
    const int number = GlyphNumber(code);
    if (number < 0 || gGlyphCellBytes <= 0) return;
    if (gGlyphAtlas.size() != static_cast<std::size_t>(kGlyphAtlasCells) * static_cast<std::size_t>(gGlyphCellBytes)) {
      gGlyphAtlas.assign(static_cast<std::size_t>(kGlyphAtlasCells) * static_cast<std::size_t>(gGlyphCellBytes), 0);
    }
    RenderInto(renderer, settings, code, 0,
               gGlyphAtlas.data() + static_cast<std::size_t>(number) * static_cast<std::size_t>(gGlyphCellBytes),
               gGlyphCellWidth, gGlyphCellHeight);
    return;
  }
  gFreeSizeGlyphWidth = size + 12;
  gFreeSizeGlyphHeight = size + 20;
  gFreeSizeGlyphBuffer.resize(static_cast<std::size_t>(gFreeSizeGlyphWidth) * gFreeSizeGlyphHeight * 2);
  RenderInto(renderer, settings, code, size, gFreeSizeGlyphBuffer.data(), gFreeSizeGlyphWidth, gFreeSizeGlyphHeight);
}

}  // namespace koru::presentation
