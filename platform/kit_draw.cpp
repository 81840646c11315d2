#include "platform/kit_draw.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/blend_rows.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"

namespace koru::platform {
namespace {

struct DrawState {
  int mode = 0;
  int opacity = 255;
  int brightness[3] = {255, 255, 255};
  int sampling = 1;
  std::vector<DrawCall>* log = nullptr;
};

DrawState& State() {
  static DrawState state;
  return state;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

pixman_fixed_t ToFixed(double v) { return static_cast<pixman_fixed_t>(std::lround(v * 65536.0)); }

int Log(const char* op, std::initializer_list<int> args, int result) {
  if (std::vector<DrawCall>* log = State().log) log->push_back(DrawCall{op, std::vector<int>(args), result});
  return result;
}

// The opacity draws use now: mode 0 ignores the parameter.
int Opacity() { return State().mode == 0 ? 255 : State().opacity; }

bool FullBrightness() {
  const DrawState& s = State();
  return s.brightness[0] == 255 && s.brightness[1] == 255 && s.brightness[2] == 255;
}

struct ImageRef {
  pixman_image_t* image = nullptr;
  ImageRef() = default;
  explicit ImageRef(pixman_image_t* i) : image(i) {}
  ImageRef(const ImageRef&) = delete;
  ImageRef& operator=(const ImageRef&) = delete;
  ImageRef(ImageRef&& o) noexcept : image(o.image) { o.image = nullptr; }
  ImageRef& operator=(ImageRef&& o) noexcept {
    std::swap(image, o.image);
    return *this;
  }
  ~ImageRef() {
    if (image) pixman_image_unref(image);
  }
};

// The back buffer as a pixman image, made again whenever the buffer moved.
pixman_image_t* Screen() {
  static pixman_image_t* image = nullptr;
  static const uint32_t* data = nullptr;
  static int width = 0, height = 0;
  ScreenBuffer& b = BackBuffer();
  if (b.pixels.empty()) return nullptr;
  if (!image || data != b.pixels.data() || width != b.width || height != b.height) {
    if (image) pixman_image_unref(image);
    image = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, b.width, b.height, b.pixels.data(),
                                              b.width * 4);
    data = b.pixels.data();
    width = b.width;
    height = b.height;
  }
  return image;
}

pixman_color_t Colour16(int a, int r, int g, int b) {
  auto w = [](int v) { return static_cast<uint16_t>(v * 257); };
  return pixman_color_t{w(r), w(g), w(b), w(a)};
}

// The graph as a pixman source: opaque draws read it as x8r8g8b8 so that its
// top byte counts as 255. Under a brightness below full the colours are
// multiplied first into a copy (SRC with a component-alpha mask multiplies each
// channel, alpha by 255).
ImageRef SourceImage(Graph& g, bool opaque, std::vector<uint32_t>& scratch) {
  const pixman_format_code_t format = opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
  ImageRef src(pixman_image_create_bits_no_clear(format, g.width, g.height, g.pixels.data(), g.width * 4));
  if (FullBrightness() || !src.image) return src;
  scratch.resize(g.pixels.size());
  ImageRef copy(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, g.width, g.height, scratch.data(),
                                                  g.width * 4));
  const DrawState& s = State();
  const pixman_color_t c = Colour16(255, s.brightness[0], s.brightness[1], s.brightness[2]);
  ImageRef mask(pixman_image_create_solid_fill(&c));
  pixman_image_set_component_alpha(mask.image, 1);
  pixman_image_composite32(PIXMAN_OP_SRC, src.image, mask.image, copy.image, 0, 0, 0, 0, 0, 0, g.width,
                           g.height);
  return copy;
}

// Composites `src` onto the back buffer by the blend formula: the destination
// rectangle (dx, dy, w, h) must already lie inside the buffer; (sx, sy) is the
// matching point of the source in pre-transform coordinates.
void Composite(pixman_image_t* src, bool opaque, int sx, int sy, int dx, int dy, int w, int h) {
  const int o = Opacity();
  ImageRef mask;
  if (o != 255) {
    const pixman_color_t c = Colour16(o, o, o, o);
    mask = ImageRef(pixman_image_create_solid_fill(&c));
  }
  const pixman_op_t op = (opaque && o == 255) ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
  pixman_image_composite32(op, src, mask.image, Screen(), sx, sy, 0, 0, dx, dy, w, h);
}

// Intersects [a, a + n) with [0, limit): answers the cut at the start and the
// remaining length (<= 0 when nothing is left).
struct Span {
  int64_t cut;
  int length;
};
Span ClipSpan(int64_t a, int64_t n, int64_t limit) {
  const int64_t lo = std::max<int64_t>(a, 0);
  const int64_t hi = std::min<int64_t>(a + n, limit);
  return Span{lo - a, static_cast<int>(std::max<int64_t>(hi - lo, 0))};
}

// The graph's pixels a draw reads, and the factors it applies: a graph that
// keeps an opacity copy is read from the copy at full opacity when the draw is
// the one the copy was made for (transparent, full brightness).
struct DrawSource {
  const uint32_t* pixels;
  BlendFactors factors;
};

DrawSource SourceOf(Graph& g, bool opaque) {
  const DrawState& s = State();
  BlendFactors f{Opacity(), s.brightness[0], s.brightness[1], s.brightness[2], opaque};
  if (!g.keepsOpacityCopy || opaque || f.opacity == 255 || !FullBrightness()) return {g.pixels.data(), f};
  if (g.opacityCopyLevel != f.opacity || g.opacityCopy.size() != g.pixels.size()) {
    g.opacityCopy.resize(g.pixels.size());
    ScaleRow(g.opacityCopy.data(), g.pixels.data(), static_cast<int>(g.pixels.size()), f.opacity);
    g.opacityCopyLevel = f.opacity;
  }
  f.opacity = 255;
  return {g.opacityCopy.data(), f};
}

int DrawPart(int x, int y, int srcX, int srcY, int width, int height, Graph& g, bool transparent, bool flip) {
  if (width < 1 || height < 1 || Opacity() == 0) return 0;
  // Clip the source rectangle to the graph; with a flip, columns cut at the
  // source's right edge are the ones at the destination's left.
  const Span scol = ClipSpan(srcX, width, g.width);
  const Span srow = ClipSpan(srcY, height, g.height);
  if (scol.length <= 0 || srow.length <= 0) return 0;
  const int64_t cutRight = static_cast<int64_t>(width) - scol.cut - scol.length;
  const int64_t px = static_cast<int64_t>(x) + (flip ? cutRight : scol.cut);
  const int64_t py = static_cast<int64_t>(y) + srow.cut;
  const int sx0 = static_cast<int>(srcX + scol.cut);
  const int sy0 = static_cast<int>(srcY + srow.cut);
  const Span dcol = ClipSpan(px, scol.length, BackBufferWidth());
  const Span drow = ClipSpan(py, srow.length, BackBufferHeight());
  if (dcol.length <= 0 || drow.length <= 0) return 0;

  const bool opaque = !transparent || !g.hasAlpha;
  const int dx = static_cast<int>(px + dcol.cut);
  const int dy = static_cast<int>(py + drow.cut);
  const int sy = static_cast<int>(sy0 + drow.cut);
  // Under a rule every pixel has its own weight: the rule drawing does the work.
  const int ruleX = flip ? sx0 + scol.length - 1 - static_cast<int>(dcol.cut) : sx0 + static_cast<int>(dcol.cut);
  if (DrawThroughRule(g, opaque, Opacity(), State().brightness, ruleX, sy, flip ? -1 : 1, dx, dy, dcol.length,
                      drow.length)) {
    return 0;
  }
  if (!flip) {
    const DrawSource source = SourceOf(g, opaque);
    const bool covers = opaque && source.factors.Plain();
    ScreenBuffer& b = covers ? BackBufferToCover(dx, dy, dcol.length, drow.length) : BackBuffer();
    const int sx = static_cast<int>(sx0 + dcol.cut);
    if (covers && dcol.length == b.width && drow.length == b.height && g.width == b.width) {
      CopyOpaqueScreen(b.pixels.data(), source.pixels + static_cast<std::size_t>(sy) * g.width + sx, b.pixels.size());
      return 0;
    }
    BlendRect(b.pixels.data() + static_cast<std::size_t>(dy) * b.width + dx, static_cast<std::size_t>(b.width),
              source.pixels + static_cast<std::size_t>(sy) * g.width + sx, static_cast<std::size_t>(g.width),
              dcol.length, drow.length, source.factors);
    return 0;
  }
  std::vector<uint32_t> scratch;
  ImageRef src = SourceImage(g, opaque, scratch);
  if (!src.image || !Screen()) return 0;
  // Mirror: destination column i (counted from the part's left edge) shows
  // source column sx0 + length - 1 - i; pixman samples at pixel centres, so
  // u = (sx0 + length) - (i + 0.5) lands on that column's centre.
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = -pixman_fixed_1;
  t.matrix[0][2] = pixman_int_to_fixed(sx0 + scol.length);
  pixman_image_set_transform(src.image, &t);
  pixman_image_set_filter(src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  Composite(src.image, opaque, static_cast<int>(dcol.cut), sy, dx, dy, dcol.length, drow.length);
  return 0;
}

int DrawStretched(int x1, int y1, int x2, int y2, Graph& g, bool transparent) {
  const int64_t dw = static_cast<int64_t>(x2) - x1;
  const int64_t dh = static_cast<int64_t>(y2) - y1;
  if (dw <= 0 || dh <= 0 || Opacity() == 0) return 0;
  const ScreenBuffer& b = BackBuffer();
  const Span dcol = ClipSpan(x1, dw, b.width);
  const Span drow = ClipSpan(y1, dh, b.height);
  if (dcol.length <= 0 || drow.length <= 0) return 0;

  const bool opaque = !transparent || !g.hasAlpha;
  std::vector<uint32_t> scratch;
  ImageRef src = SourceImage(g, opaque, scratch);
  if (!src.image || !Screen()) return 0;
  // Source point of destination pixel centre p (counted from the clipped
  // corner): (p + cut) * scale. The cut goes into the matrix, so the fixed-point
  // numbers stay within the source's size however far the rectangle reaches.
  const double scaleX = static_cast<double>(g.width) / static_cast<double>(dw);
  const double scaleY = static_cast<double>(g.height) / static_cast<double>(dh);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = ToFixed(scaleX);
  t.matrix[1][1] = ToFixed(scaleY);
  t.matrix[0][2] = ToFixed(dcol.cut * scaleX);
  t.matrix[1][2] = ToFixed(drow.cut * scaleY);
  pixman_image_set_transform(src.image, &t);
  pixman_image_set_filter(src.image, State().sampling ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                          nullptr, 0);
  // Edge pixels repeat outward, so interpolation does not fade the border.
  pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
  Composite(src.image, opaque, 0, 0, static_cast<int>(x1 + dcol.cut), static_cast<int>(y1 + drow.cut),
            dcol.length, drow.length);
  return 0;
}

}  // namespace

int KitSetBlendMode(int mode, int param) {
  int result = -1;
  if (mode == 0 || mode == 1) {
    State().mode = mode;
    State().opacity = Clamp255(param);
    result = 0;
  }
  return Log("KitSetBlendMode", {mode, param}, result);
}

int KitSetDrawBrightness(int red, int green, int blue) {
  DrawState& s = State();
  s.brightness[0] = Clamp255(red);
  s.brightness[1] = Clamp255(green);
  s.brightness[2] = Clamp255(blue);
  return Log("KitSetDrawBrightness", {red, green, blue}, 0);
}

int KitSetSamplingMode(int mode) {
  State().sampling = mode != 0 ? 1 : 0;
  return 0;
}

int KitKeepOpacityCopy(int graph) {
  Graph* g = GetGraph(graph);
  if (!g) return -1;
  g->keepsOpacityCopy = true;
  return 0;
}

int KitDrawGraph(int x, int y, int graph, int transparent) {
  Graph* g = GetGraph(graph);
  const int result = g ? DrawPart(x, y, 0, 0, g->width, g->height, *g, transparent != 0, false) : -1;
  return Log("KitDrawGraph", {x, y, graph, transparent}, result);
}

int KitDrawGraphPart(int x, int y, int srcX, int srcY, int width, int height, int graph, int transparent,
                     int flip) {
  Graph* g = GetGraph(graph);
  const int result = g ? DrawPart(x, y, srcX, srcY, width, height, *g, transparent != 0, flip != 0) : -1;
  return Log("KitDrawGraphPart", {x, y, srcX, srcY, width, height, graph, transparent, flip}, result);
}

int KitDrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent) {
  Graph* g = GetGraph(graph);
  const int result = g ? DrawStretched(x1, y1, x2, y2, *g, transparent != 0) : -1;
  return Log("KitDrawGraphStretched", {x1, y1, x2, y2, graph, transparent}, result);
}

int KitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
  Log("KitDrawBox", {x1, y1, x2, y2, static_cast<int>(colour), fill}, 0);
  const int o = Opacity();
  pixman_image_t* screen = Screen();
  if (o == 0 || !screen || x2 <= x1 || y2 <= y1) return 0;
  // Rectangles as (x, y, w, h) before clipping; an outline never covers a
  // pixel twice, so a see-through outline blends each pixel once.
  struct Rect {
    int64_t x, y, w, h;
  };
  const int64_t w = static_cast<int64_t>(x2) - x1;
  const int64_t h = static_cast<int64_t>(y2) - y1;
  std::vector<Rect> rects;
  if (fill) {
    rects.push_back({x1, y1, w, h});
  } else {
    rects.push_back({x1, y1, w, 1});
    if (h > 1) rects.push_back({x1, static_cast<int64_t>(y2) - 1, w, 1});
    if (h > 2) {
      rects.push_back({x1, static_cast<int64_t>(y1) + 1, 1, h - 2});
      if (w > 1) rects.push_back({static_cast<int64_t>(x2) - 1, static_cast<int64_t>(y1) + 1, 1, h - 2});
    }
  }
  const pixman_color_t c = Colour16(255, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  ImageRef src(pixman_image_create_solid_fill(&c));
  const ScreenBuffer& b = BackBuffer();
  for (const Rect& r : rects) {
    const Span col = ClipSpan(r.x, r.w, b.width);
    const Span row = ClipSpan(r.y, r.h, b.height);
    if (col.length <= 0 || row.length <= 0) continue;
    Composite(src.image, true, 0, 0, static_cast<int>(r.x + col.cut), static_cast<int>(r.y + row.cut),
              col.length, row.length);
  }
  return 0;
}

int KitCopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int useClientArea) {
  Graph* g = GetGraph(graph);
  int result = -1;
  if (g && static_cast<int64_t>(x2) - x1 == g->width && static_cast<int64_t>(y2) - y1 == g->height) {
    result = 0;
    const ScreenBuffer& b = BackBuffer();
    const Span col = ClipSpan(x1, g->width, b.width);
    const Span row = ClipSpan(y1, g->height, b.height);
    for (int r = 0; r < row.length; ++r) {
      const uint32_t* from = &b.pixels[static_cast<std::size_t>(y1 + row.cut + r) * b.width + x1 + col.cut];
      uint32_t* to = &g->pixels[static_cast<std::size_t>(row.cut + r) * g->width + col.cut];
      for (int i = 0; i < col.length; ++i) to[i] = from[i] | 0xFF000000u;
    }
    g->opacityCopyLevel = -1;
  }
  return Log("KitCopyScreenToGraph", {x1, y1, x2, y2, graph, useClientArea}, result);
}

int KitCopyScreenToSoftImage(int x1, int y1, int x2, int y2, int softImage) {
  SoftImage* s = GetSoftImage(softImage);
  int result = -1;
  if (s) {
    result = 0;
    const ScreenBuffer& b = BackBuffer();
    const int64_t w = std::min<int64_t>(static_cast<int64_t>(x2) - x1, s->width);
    const int64_t h = std::min<int64_t>(static_cast<int64_t>(y2) - y1, s->height);
    const Span col = ClipSpan(x1, w, b.width);
    const Span row = ClipSpan(y1, h, b.height);
    for (int r = 0; r < row.length; ++r) {
      const uint32_t* from = &b.pixels[static_cast<std::size_t>(y1 + row.cut + r) * b.width + x1 + col.cut];
      uint8_t* to = &s->pixels[(static_cast<std::size_t>(row.cut + r) * s->width + col.cut) * 4];
      for (int i = 0; i < col.length; ++i) {
        const uint32_t p = from[i] | 0xFF000000u;
        std::memcpy(to + i * 4, &p, 4);
      }
    }
  }
  return Log("KitCopyScreenToSoftImage", {x1, y1, x2, y2, softImage}, result);
}

void ResetDrawState() {
  std::vector<DrawCall>* log = State().log;
  State() = DrawState{};
  State().log = log;
}

void KitRecordDraws(std::vector<DrawCall>* log) { State().log = log; }
std::vector<DrawCall>* KitDrawLog() { return State().log; }

}  // namespace koru::platform
