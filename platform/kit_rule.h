// Drawing through a rule graph: a grey picture whose value v at each pixel
// decides how much of the drawn graph shows there. The drawing layer keeps one
// rule setting (graph, kind, border, range) and a 256-entry threshold table T;
// while a rule is set, KitDrawGraph and KitDrawGraphPart blend each pixel with
// the weight k / 256, where k = T[v] (*) o, the rounded product of the table
// entry and the opacity of the blend mode (x (*) y = x * y / 255 rounded, as in
// kit_draw.h). Per channel, alpha included, with the drawn pixel S' (colour
// after brightness, premultiplied) and its alpha Sa (255 for opaque draws):
//   D = D + ((S' - D (*) Sa) * k) / 256, the division toward zero,
// which for an opaque pixel is D + (S - D) * k / 256.
//
// The rule value of a drawn pixel is read at that pixel's position in the
// drawn graph (its source coordinates, so a flipped part keeps its rule), and a
// rule graph of another size is clamped there: columns and rows past its right
// or bottom edge repeat its last column or row. Stretched draws and boxes
// ignore the rule.
//
// The grey value of a rule graph pixel is (red + green + blue) / 3 of the
// picture it was made from (a grey picture gives its own value).
#pragma once

#include <array>
#include <cstdint>

namespace koru::platform {

struct Graph;

// Rebuilds the threshold table from border B and range G (each 0..255):
// R = G + 1, q = 65536 / R, c = 256 - ((q + 256) * B) / 256 and
// T[i] = clamp(i * 256 / R + c, 0, 255). Border 0 gives 255 everywhere; a
// rising border drops the low rule values first; range 1 is a hard edge.
void KitBuildRuleTable(int border, int range);
const std::array<uint8_t, 256>& KitRuleTable();

// A graph holding the soft image's grey values (opaque), for use as a rule.
// -1 for a bad soft image.
int KitCreateRuleGraph(int softImage);

// Rule kinds: 0 a hard threshold at one parameter (T[v] = 255 from v = the
// parameter up, 0 below), 1 border and range through KitBuildRuleTable, 2 the
// rule value itself as the weight (T[v] = v).
int KitSetDrawRule(int ruleGraph, int border, int range);
int KitSetDrawRuleKind(int ruleGraph, int kind, int param0 = 0, int param1 = 0);
// A graph handle of 0 or less switches the rule off. A positive handle must be
// a live graph, else -1 and nothing changes. Parameters are clamped to 0..255.
int KitApplyDrawRule(int ruleGraph, int kind, const int* params);
// Draws the graph at (x, y) through the rule, then puts the previous rule
// graph, border and range back. Answers 0.
int KitDrawGraphWithRule(int x, int y, int graph, int transparent, int ruleGraph, int border, int range);

struct DrawRule {
  int graph = -1;  // -1: no rule
  int kind = 1;
  int border = 0;
  int range = 0;
  int threshold = 0;  // kind 0
};
const DrawRule& KitCurrentDrawRule();

// For the drawing layer (kit_draw.cpp): draws a clipped rectangle of `g`
// through the current rule. Destination pixel (dx + i, dy + j) shows graph
// pixel (srcX + i * stepX, srcY + j); every pixel lies inside both images.
// False when no usable rule is set: the caller draws as usual.
bool DrawThroughRule(const Graph& g, bool opaque, int opacity, const int brightness[3], int srcX, int srcY,
                     int stepX, int dx, int dy, int width, int height);
// Forgets the rule setting and the graphs' grey planes (tests).
void ResetDrawRule();

}  // namespace koru::platform
