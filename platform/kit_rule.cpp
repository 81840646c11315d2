/*
 * Keeps the single rule setting and threshold table that the drawing layer reads, plus a cache of
 * one-byte grey planes keyed by rule graph handle. KitApplyDrawRule and its wrappers fill the
 * table from a kind and its parameters. During a draw, DrawThroughRule turns the table and the
 * blend opacity into per-value weights and blends row by row against the rule graph's grey plane.
 * A plane is made by KitCreateRuleGraph or, for any other graph, on its first draw, and is dropped
 * by PrunePlanes or ResetDrawRule.
 */
#include "platform/kit_rule.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/blend_rows.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

// One byte per pixel of a rule graph, made once from its pixels: a wipe reads
// a quarter of the bytes the graph itself would take.
struct GreyPlane {
  // PlaneOf compares this address and the size, so the plane is made again when the handle's slot
  // holds another graph object or the graph's size changes.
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
  // Made on first use with every table entry at 255; ResetDrawRule returns to this same state.
  static RuleState state = [] {
    RuleState s;
    s.table.fill(255);
    return s;
  }();
  return state;
}
KORU_KIT_STATE(KitRule, State());

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The alpha byte is ignored: 0xFF306090 gives (0x30 + 0x60 + 0x90) / 3 = 0x60.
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

// Null for a dead handle or an empty graph; otherwise the cached plane, rebuilt from the graph's
// current pixels when the cache check above fails.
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

}  // namespace

// Border 128 and range 255: R = 256, q = 256, c = 256 - (512 * 128) / 256 = 0, so T[i] = i. Border
// 100 and range 0: R = 1, c = 256 - 25700 = -25444, so T[99] = 0, T[100] = 156 and T[101] onward
// 255.
void KitBuildRuleTable(int border, int range) {
  const int b = Clamp255(border);
  const int r = Clamp255(range) + 1;
  const int q = 65536 / r;
  const int c = 256 - ((q + 256) * b) / 256;
  for (int i = 0; i < 256; ++i) State().table[i] = static_cast<uint8_t>(std::clamp(i * 256 / r + c, 0, 255));
}

const std::array<uint8_t, 256>& KitRuleTable() { return State().table; }

// The grey is averaged from the soft image's blue, green and red bytes, as GreyOf averages a graph
// pixel, so the plane filled here passes PlaneOf's check and is kept on the first draw.
int KitCreateRuleGraph(int softImage) {
  const SoftImage* s = GetSoftImage(softImage);
  if (!s) return -1;
  const int graph = KitCreateGraph(s->width, s->height, 0);
  Graph* g = GetGraph(graph);
  if (!g) return -1;
  // Planes of deleted graphs are dropped first, so the map does not grow with every rule graph
  // made and freed.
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
    // Any other kind, 2 included, makes the table the identity; only KitSetDrawRuleKind keeps
    // kinds to 0..2.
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
  // The saved graph, border and range go back through KitSetDrawRule; a saved graph of -1 switches
  // the rule off again.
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

// Weights are made once per rule value, not per pixel: k[v] = T[v] (*) opacity, so T[v] = 255 with
// opacity 128 blends every pixel of value v at 128 / 256.
bool DrawThroughRule(const Graph& g, bool opaque, int opacity, const int brightness[3], int srcX, int srcY,
                     int stepX, int dx, int dy, int width, int height) {
  RuleState& s = State();
  if (s.rule.graph < 0) return false;
  const GreyPlane* plane = PlaneOf(s.rule.graph);
  if (!plane) return false;

  RuleWeights weights;
  uint8_t* k = weights.k;
  for (int i = 0; i < 256; ++i) k[i] = static_cast<uint8_t>(Mul255(s.table[i], static_cast<uint32_t>(opacity)));
  const BlendFactors factors{255, brightness[0], brightness[1], brightness[2], opaque};

  // Rule values of one row in destination order, clamped to the rule's size.
  std::vector<uint8_t> ruleRow(static_cast<std::size_t>(width));
  std::vector<int> columns(static_cast<std::size_t>(width));
  // Columns past the rule's right edge repeat its last column: a rule 100 wide read from srcX 90
  // over 20 pixels gives columns 90..99, then 99 ten more times.
  for (int i = 0; i < width; ++i) columns[i] = std::min(srcX + i * stepX, plane->width - 1);
  // Only an unflipped span inside the rule reads the plane row in place; any other span is
  // gathered into ruleRow through columns.
  const bool direct = stepX == 1 && srcX + width <= plane->width;
  PrepareRuleWeights(weights);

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
    RuleBlendRow(d, src, stepX, rule, weights, width, factors);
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
