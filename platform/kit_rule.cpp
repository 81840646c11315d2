#include "platform/kit_rule.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"

namespace koru::platform {
namespace {

// One byte per pixel of a rule graph, made once from its pixels: a wipe reads
// a quarter of the bytes the graph itself would take.
struct GreyPlane {
  const Graph* graph = nullptr;  // the graph it was made from, to notice a replaced slot
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;
};

struct RuleState {
  DrawRule rule;
  std::array<uint8_t, 256> table{};
  std::unordered_map<int, GreyPlane> planes;
};

RuleState& State() {
  static RuleState state = [] {
    RuleState s;
    s.table.fill(255);
    return s;
  }();
  return state;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

uint8_t GreyOf(uint32_t argb) {
  return static_cast<uint8_t>((((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3);
}

// Drops the planes of graphs that no longer exist.
void PrunePlanes() {
  auto& planes = State().planes;
  for (auto it = planes.begin(); it != planes.end();) {
    it = GetGraph(it->first) ? std::next(it) : planes.erase(it);
  }
}

const GreyPlane* PlaneOf(int handle) {
  const Graph* g = GetGraph(handle);
  if (!g || g->width <= 0 || g->height <= 0) return nullptr;
  GreyPlane& p = State().planes[handle];
  if (p.graph != g || p.width != g->width || p.height != g->height) {
    p.graph = g;
    p.width = g->width;
    p.height = g->height;
    p.values.resize(g->pixels.size());
    for (std::size_t i = 0; i < g->pixels.size(); ++i) p.values[i] = GreyOf(g->pixels[i]);
  }
  return &p;
}

inline uint32_t Mul255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return ((t >> 8) + t) >> 8;
}

// d + (s - d) * k / 256, toward zero, for one byte lane.
inline uint32_t Lerp(uint32_t d, uint32_t s, int k) {
  const int x = (static_cast<int>(s) - static_cast<int>(d)) * k;
  return static_cast<uint32_t>(static_cast<int>(d) + ((x + ((x >> 31) & 255)) >> 8));
}

#if defined(__SSE2__)
// Four pixels at a time, each byte lane moved by its pixel's weight: the
// distances up and down (saturating differences, one of them 0) are scaled
// by k / 256 in 16-bit lanes, which truncates toward zero as the scalar form.
int BlendFourAtATime(uint32_t* d, const uint32_t* s, const uint8_t* rule, const uint8_t* k, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const int k0 = k[rule[i]], k1 = k[rule[i + 1]], k2 = k[rule[i + 2]], k3 = k[rule[i + 3]];
    if ((k0 | k1 | k2 | k3) == 0) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), opaque);
    const __m128i kLo = _mm_set_epi16(static_cast<short>(k1), static_cast<short>(k1), static_cast<short>(k1),
                                      static_cast<short>(k1), static_cast<short>(k0), static_cast<short>(k0),
                                      static_cast<short>(k0), static_cast<short>(k0));
    const __m128i kHi = _mm_set_epi16(static_cast<short>(k3), static_cast<short>(k3), static_cast<short>(k3),
                                      static_cast<short>(k3), static_cast<short>(k2), static_cast<short>(k2),
                                      static_cast<short>(k2), static_cast<short>(k2));
    const __m128i up = _mm_subs_epu8(sv, dv);
    const __m128i down = _mm_subs_epu8(dv, sv);
    auto scale = [&](__m128i v) {
      const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), kLo), 8);
      const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), kHi), 8);
      return _mm_packus_epi16(lo, hi);
    };
    const __m128i out = _mm_sub_epi8(_mm_add_epi8(dv, scale(up)), scale(down));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  return i;
}
#endif

// The common case: an opaque source at full brightness.
void BlendRowOpaque(uint32_t* d, const uint32_t* s, int stepX, const uint8_t* rule, const uint8_t* k, int n) {
  int i = 0;
#if defined(__SSE2__)
  if (stepX == 1) i = BlendFourAtATime(d, s, rule, k, n);
#endif
  for (; i < n; ++i) {
    const int w = k[rule[i]];
    if (w == 0) continue;
    const uint32_t sp = s[static_cast<std::ptrdiff_t>(i) * stepX] | 0xFF000000u;
    const uint32_t dp = d[i];
    d[i] = Lerp(dp & 0xFF, sp & 0xFF, w) | (Lerp((dp >> 8) & 0xFF, (sp >> 8) & 0xFF, w) << 8) |
           (Lerp((dp >> 16) & 0xFF, (sp >> 16) & 0xFF, w) << 16) | (Lerp(dp >> 24, sp >> 24, w) << 24);
  }
}

void BlendRowGeneral(uint32_t* d, const uint32_t* s, int stepX, const uint8_t* rule, const uint8_t* k, int n,
                     bool opaque, const int brightness[3]) {
  for (int i = 0; i < n; ++i) {
    const int w = k[rule[i]];
    if (w == 0) continue;
    const uint32_t sp = s[static_cast<std::ptrdiff_t>(i) * stepX];
    const uint32_t sa = opaque ? 255 : sp >> 24;
    const uint32_t dp = d[i];
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      const int shift = 8 * c;
      uint32_t sc = c == 3 ? sa : (sp >> shift) & 0xFF;
      if (c < 3) sc = Mul255(sc, static_cast<uint32_t>(brightness[2 - c]));
      const uint32_t dc = (dp >> shift) & 0xFF;
      // S' - D (*) Sa written as a lerp from D (*) Sa, then the part of D the
      // source leaves (D - D (*) Sa) added back.
      const uint32_t covered = Mul255(dc, sa);
      out |= (Lerp(covered, sc, w) + dc - covered) << shift;
    }
    d[i] = out;
  }
}

}  // namespace

void KitBuildRuleTable(int border, int range) {
  const int b = Clamp255(border);
  const int r = Clamp255(range) + 1;
  const int q = 65536 / r;
  const int c = 256 - ((q + 256) * b) / 256;
  for (int i = 0; i < 256; ++i) State().table[i] = static_cast<uint8_t>(std::clamp(i * 256 / r + c, 0, 255));
}

const std::array<uint8_t, 256>& KitRuleTable() { return State().table; }

int KitCreateRuleGraph(int softImage) {
  const SoftImage* s = GetSoftImage(softImage);
  if (!s) return -1;
  const int graph = KitCreateGraph(s->width, s->height, 0);
  Graph* g = GetGraph(graph);
  if (!g) return -1;
  PrunePlanes();
  GreyPlane& plane = State().planes[graph];
  plane.graph = g;
  plane.width = g->width;
  plane.height = g->height;
  plane.values.resize(g->pixels.size());
  const uint8_t* p = s->pixels.data();
  for (std::size_t i = 0; i < g->pixels.size(); ++i, p += 4) {
    const uint8_t v = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    plane.values[i] = v;
    g->pixels[i] = 0xFF000000u | (uint32_t{v} * 0x010101u);
  }
  return graph;
}

int KitApplyDrawRule(int ruleGraph, int kind, const int* params) {
  RuleState& s = State();
  if (ruleGraph <= 0) {
    s.rule.graph = -1;
    return 0;
  }
  if (!GetGraph(ruleGraph)) return -1;
  s.rule.graph = ruleGraph;
  s.rule.kind = kind;
  switch (kind) {
    case 0:
      s.rule.threshold = Clamp255(params ? params[0] : 0);
      for (int i = 0; i < 256; ++i) s.table[i] = i >= s.rule.threshold ? 255 : 0;
      break;
    case 1:
      s.rule.border = Clamp255(params ? params[0] : 0);
      s.rule.range = Clamp255(params ? params[1] : 0);
      KitBuildRuleTable(s.rule.border, s.rule.range);
      break;
    default:
      for (int i = 0; i < 256; ++i) s.table[i] = static_cast<uint8_t>(i);
      break;
  }
  return 0;
}

int KitSetDrawRuleKind(int ruleGraph, int kind, int param0, int param1) {
  if (kind < 0 || kind > 2) return -1;
  const int params[2] = {param0, param1};
  return KitApplyDrawRule(ruleGraph, kind, params);
}

int KitSetDrawRule(int ruleGraph, int border, int range) { return KitSetDrawRuleKind(ruleGraph, 1, border, range); }

int KitDrawGraphWithRule(int x, int y, int graph, int transparent, int ruleGraph, int border, int range) {
  const DrawRule previous = State().rule;
  // The inner draw is this call's own work; the log shows the call as one.
  std::vector<DrawCall>* log = KitDrawLog();
  KitRecordDraws(nullptr);
  KitSetDrawRule(ruleGraph, border, range);
  KitDrawGraph(x, y, graph, transparent);
  KitSetDrawRule(previous.graph, previous.border, previous.range);
  KitRecordDraws(log);
  if (log) log->push_back(DrawCall{"KitDrawGraphWithRule", {x, y, graph, transparent, ruleGraph, border, range}, 0});
  return 0;
}

const DrawRule& KitCurrentDrawRule() { return State().rule; }

bool DrawThroughRule(const Graph& g, bool opaque, int opacity, const int brightness[3], int srcX, int srcY,
                     int stepX, int dx, int dy, int width, int height) {
  RuleState& s = State();
  if (s.rule.graph < 0) return false;
  const GreyPlane* plane = PlaneOf(s.rule.graph);
  if (!plane) return false;

  uint8_t k[256];
  for (int i = 0; i < 256; ++i) k[i] = static_cast<uint8_t>(Mul255(s.table[i], static_cast<uint32_t>(opacity)));
  const bool full = brightness[0] == 255 && brightness[1] == 255 && brightness[2] == 255;

  // Rule values of one row in destination order, clamped to the rule's size.
  std::vector<uint8_t> ruleRow(static_cast<std::size_t>(width));
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) columns[i] = std::min(srcX + i * stepX, plane->width - 1);
  const bool direct = stepX == 1 && srcX + width <= plane->width;

  auto& screen = BackBuffer();
  for (int j = 0; j < height; ++j) {
    const int sy = srcY + j;
    const uint8_t* ruleLine = plane->values.data() + static_cast<std::size_t>(std::min(sy, plane->height - 1)) *
                                                         static_cast<std::size_t>(plane->width);
    const uint8_t* rule = ruleLine + srcX;
    if (!direct) {
      for (int i = 0; i < width; ++i) ruleRow[i] = ruleLine[columns[i]];
      rule = ruleRow.data();
    }
    uint32_t* d = screen.pixels.data() + static_cast<std::size_t>(dy + j) * screen.width + dx;
    const uint32_t* src = g.pixels.data() + static_cast<std::size_t>(sy) * g.width + srcX;
    if (opaque && full) {
      BlendRowOpaque(d, src, stepX, rule, k, width);
    } else {
      BlendRowGeneral(d, src, stepX, rule, k, width, opaque, brightness);
    }
  }
  return true;
}

void ResetDrawRule() {
  RuleState& s = State();
  s.rule = DrawRule{};
  s.table.fill(255);
  s.planes.clear();
}

}  // namespace koru::platform
