#include "platform/kit_draw.h"

#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/blend_rows.h"
#include "platform/fresh_state.h"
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
KORU_FRESH_STATE(KitDraw, State());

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
      CopyOpaquePixels(b.pixels.data(), source.pixels + static_cast<std::size_t>(sy) * g.width + sx, b.pixels.size());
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

// --- Turned and four-corner draws ------------------------------------------------
//
// Both cover a polygon of the screen: its triangles are rasterised (smoothed at
// the edges) into an alpha mask the size of their clipped bounds, the opacity is
// multiplied in, and the graph is composited through the mask with a transform
// from screen points to graph points. The mask alone decides what is covered, so
// the graph's edge pixels repeat outward (no fading at the border) and no point
// outside the polygon samples the graph.

struct Point {
  double x, y;
};
struct Triangle {
  Point p[3];
};
// Triangles drawn with one mapping from screen to graph coordinates.
struct Piece {
  std::vector<Triangle> triangles;
  pixman_f_transform toSource;
};

double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The part of a convex polygon inside the half-plane where `inside` holds
// (one Sutherland-Hodgman step); `cut` is the crossing of an edge.
template <typename Inside, typename Cut>
std::vector<Point> ClipEdge(const std::vector<Point>& in, Inside inside, Cut cut) {
  std::vector<Point> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Point a = in[i], b = in[(i + 1) % in.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) out.push_back(cut(a, b));
  }
  return out;
}

std::vector<Point> ClipToRect(std::vector<Point> poly, double x0, double y0, double x1, double y1) {
  auto atX = [](double x) {
    return [x](Point a, Point b) { return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](Point a, Point b) { return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  poly = ClipEdge(poly, [x0](Point p) { return p.x >= x0; }, atX(x0));
  poly = ClipEdge(poly, [x1](Point p) { return p.x <= x1; }, atX(x1));
  poly = ClipEdge(poly, [y0](Point p) { return p.y >= y0; }, atY(y0));
  return ClipEdge(poly, [y1](Point p) { return p.y <= y1; }, atY(y1));
}

pixman_point_fixed_t Fixed(Point p) { return pixman_point_fixed_t{ToFixed(p.x), ToFixed(p.y)}; }

// The transform in pixman's fixed point. An affine one stays affine (pixman's
// fast paths); a projective one is scaled up first, which leaves the mapping as
// it is and keeps its small perspective terms from rounding away.
bool ToPixman(pixman_f_transform f, pixman_transform_t& t) {
  const bool affine = f.m[2][0] == 0 && f.m[2][1] == 0 && f.m[2][2] == 1;
  if (!affine) {
    double largest = 0;
    for (const auto& row : f.m) {
      for (double v : row) largest = std::max(largest, std::fabs(v));
    }
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    for (auto& row : f.m) {
      for (double& v : row) v *= 1024.0 / largest;
    }
  }
  return pixman_transform_from_pixman_f_transform(&t, &f) != 0;
}

void DrawPiece(Graph& g, bool opaque, const Piece& piece) {
  const ScreenBuffer& b = BackBuffer();
  double minX = b.width, minY = b.height, maxX = 0, maxY = 0;
  for (const Triangle& tri : piece.triangles) {
    for (const Point& p : tri.p) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  }
  const int x0 = static_cast<int>(std::floor(std::max(minX, 0.0)));
  const int y0 = static_cast<int>(std::floor(std::max(minY, 0.0)));
  const int x1 = static_cast<int>(std::ceil(std::min(maxX, static_cast<double>(b.width))));
  const int y1 = static_cast<int>(std::ceil(std::min(maxY, static_cast<double>(b.height))));
  if (x1 <= x0 || y1 <= y0) return;
  const int w = x1 - x0, h = y1 - y0;

  // The triangles clipped to the bounds, relative to their corner, so that the
  // fixed-point corners stay small however far the polygon reaches.
  std::vector<pixman_triangle_t> tris;
  for (const Triangle& tri : piece.triangles) {
    if (std::fabs(Cross(tri.p[0], tri.p[1], tri.p[2])) < 1e-9) continue;
    const std::vector<Point> clipped = ClipToRect({tri.p[0], tri.p[1], tri.p[2]}, x0, y0, x1, y1);
    for (std::size_t i = 1; i + 1 < clipped.size(); ++i) {
      auto rel = [&](Point p) { return Fixed(Point{p.x - x0, p.y - y0}); };
      tris.push_back(pixman_triangle_t{rel(clipped[0]), rel(clipped[i]), rel(clipped[i + 1])});
    }
  }
  if (tris.empty()) return;

  pixman_f_transform shifted = piece.toSource;
  pixman_f_transform move;
  pixman_f_transform_init_translate(&move, x0, y0);
  pixman_f_transform_multiply(&shifted, &piece.toSource, &move);
  pixman_transform_t t;
  if (!ToPixman(shifted, t)) return;

  ImageRef mask(pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0));
  if (!mask.image) return;
  pixman_add_triangles(mask.image, 0, 0, static_cast<int>(tris.size()), tris.data());
  const int o = Opacity();
  if (o != 255) {
    const pixman_color_t c = Colour16(o, o, o, o);
    ImageRef solid(pixman_image_create_solid_fill(&c));
    pixman_image_composite32(PIXMAN_OP_IN, solid.image, nullptr, mask.image, 0, 0, 0, 0, 0, 0, w, h);
  }
  std::vector<uint32_t> scratch;
  ImageRef src = SourceImage(g, opaque, scratch);
  if (!src.image || !Screen()) return;
  pixman_image_set_transform(src.image, &t);
  pixman_image_set_filter(src.image, State().sampling ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_OVER, src.image, mask.image, Screen(), 0, 0, 0, 0, x0, y0, w, h);
}

// The affine mapping that takes the screen triangle `to` onto the graph
// triangle `from`; false when the screen triangle has no area.
bool TriangleToSource(const Triangle& to, const Triangle& from, pixman_f_transform& out) {
  const double det = Cross(to.p[0], to.p[1], to.p[2]);
  if (std::fabs(det) < 1e-9) return false;
  // Barycentric weights of a screen point, as affine functions of (x, y).
  pixman_f_transform_init_identity(&out);
  for (int k = 0; k < 2; ++k) {
    auto coord = [k](Point p) { return k == 0 ? p.x : p.y; };
    double ax = 0, ay = 0, ac = 0;
    for (int i = 0; i < 3; ++i) {
      const Point a = to.p[(i + 1) % 3], b = to.p[(i + 2) % 3];
      // Weight of vertex i: Cross(a, b, q) / det, linear in q.
      const double wx = (a.y - b.y) / det, wy = (b.x - a.x) / det, wc = (a.x * b.y - a.y * b.x) / det;
      ax += wx * coord(from.p[i]);
      ay += wy * coord(from.p[i]);
      ac += wc * coord(from.p[i]);
    }
    out.m[k][0] = ax;
    out.m[k][1] = ay;
    out.m[k][2] = ac;
  }
  return true;
}

// The projective mapping that takes the graph rectangle w x h onto the corners
// (top-left, top-right, bottom-right, bottom-left); false when there is none.
bool RectToQuad(const Point q[4], int w, int h, pixman_f_transform& out) {
  const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
  const double sx = q[0].x - q[1].x + q[2].x - q[3].x, sy = q[0].y - q[1].y + q[2].y - q[3].y;
  const double den = dx1 * dy2 - dx2 * dy1;
  if (std::fabs(den) < 1e-12) return false;
  const double g = (sx * dy2 - dx2 * sy) / den, hh = (dx1 * sy - sx * dy1) / den;
  // The unit square onto the corners, then the graph's size taken out.
  const double m[3][3] = {{q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + hh * q[3].x, q[0].x},
                          {q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + hh * q[3].y, q[0].y},
                          {g, hh, 1}};
  for (int r = 0; r < 3; ++r) {
    out.m[r][0] = m[r][0] / w;
    out.m[r][1] = m[r][1] / h;
    out.m[r][2] = m[r][2];
  }
  return true;
}

bool Convex(const Point q[4]) {
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]);
    positive += c > 0;
    negative += c < 0;
  }
  return positive == 4 || negative == 4;
}

void DrawQuad(Graph& g, bool opaque, const Point q[4]) {
  const Triangle first{{q[0], q[1], q[2]}}, second{{q[0], q[2], q[3]}};
  pixman_f_transform toQuad, toSource;
  if (Convex(q) && RectToQuad(q, g.width, g.height, toQuad) && pixman_f_transform_invert(&toSource, &toQuad)) {
    // Screen points inside the outline get a positive projective weight.
    const Point c{(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
    if (toSource.m[2][0] * c.x + toSource.m[2][1] * c.y + toSource.m[2][2] < 0) {
      for (auto& row : toSource.m) {
        for (double& v : row) v = -v;
      }
    }
    DrawPiece(g, opaque, Piece{{first, second}, toSource});
    return;
  }
  const double w = g.width, h = g.height;
  const Triangle graphFirst{{{0, 0}, {w, 0}, {w, h}}}, graphSecond{{{0, 0}, {w, h}, {0, h}}};
  if (TriangleToSource(first, graphFirst, toSource)) DrawPiece(g, opaque, Piece{{first}, toSource});
  if (TriangleToSource(second, graphSecond, toSource)) DrawPiece(g, opaque, Piece{{second}, toSource});
}

void DrawRotated(Graph& g, bool opaque, int x, int y, int cx, int cy, double scale, double angle, bool turn) {
  if (!std::isfinite(scale) || !std::isfinite(angle) || std::fabs(scale) < 1e-6) return;
  if (Opacity() == 0) return;
  const double c = std::cos(angle), s = std::sin(angle);
  // Screen = anchor + scale * turn(angle) * (picture point - centre), the
  // picture point mirrored first with `turn`.
  auto forward = [&](double u, double v) {
    const double du = u - cx, dv = v - cy;
    return Point{x + scale * (c * du - s * dv), y + scale * (s * du + c * dv)};
  };
  const double w = g.width, h = g.height;
  const Point a = forward(0, 0), b = forward(w, 0), d = forward(w, h), e = forward(0, h);
  // The inverse: picture point = centre + turn(-angle) * (screen - anchor) / scale.
  pixman_f_transform toSource;
  pixman_f_transform_init_identity(&toSource);
  toSource.m[0][0] = c / scale;
  toSource.m[0][1] = s / scale;
  toSource.m[0][2] = cx - (c * x + s * y) / scale;
  toSource.m[1][0] = -s / scale;
  toSource.m[1][1] = c / scale;
  toSource.m[1][2] = cy - (-s * x + c * y) / scale;
  if (turn) {
    for (int k = 0; k < 3; ++k) toSource.m[0][k] = -toSource.m[0][k];
    toSource.m[0][2] += w;
  }
  DrawPiece(g, opaque, Piece{{Triangle{{a, b, d}}, Triangle{{a, d, e}}}, toSource});
}

int LogValue(double v) {
  return static_cast<int>(std::clamp<double>(std::round(v * 1e6), INT32_MIN, INT32_MAX));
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

int KitDrawGraphRotated(int x, int y, int centreX, int centreY, double scale, double angle, int graph,
                        int transparent, int turn) {
  Graph* g = GetGraph(graph);
  if (g) DrawRotated(*g, transparent == 0 || !g->hasAlpha, x, y, centreX, centreY, scale, angle, turn != 0);
  return Log("KitDrawGraphRotated",
             {x, y, centreX, centreY, LogValue(scale), LogValue(angle), graph, transparent, turn}, g ? 0 : -1);
}

int KitDrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph, int transparent) {
  Graph* g = GetGraph(graph);
  if (g && Opacity() != 0) {
    const Point corners[4] = {{static_cast<double>(x1), static_cast<double>(y1)},
                              {static_cast<double>(x2), static_cast<double>(y2)},
                              {static_cast<double>(x3), static_cast<double>(y3)},
                              {static_cast<double>(x4), static_cast<double>(y4)}};
    DrawQuad(*g, transparent == 0 || !g->hasAlpha, corners);
  }
  return Log("KitDrawGraphQuad", {x1, y1, x2, y2, x3, y3, x4, y4, graph, transparent}, g ? 0 : -1);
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
