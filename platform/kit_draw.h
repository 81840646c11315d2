// Drawing into the back buffer (BackBuffer(), 0xAARRGGBB words) from graphs,
// and copying the back buffer out again. Built on pixman.
//
// The one blend formula of every graph draw. Let x (*) y be the rounded
// product x * y / 255, computed exactly as t = x * y + 128, ((t >> 8) + t) >> 8.
// A graph pixel S is premultiplied (Sa, Sr, Sg, Sb); a draw that is not
// transparent, or a graph made without alpha, takes Sa = 255 and the stored
// colour as it is. With the brightness (br, bg, bb) and the opacity o of the
// blend mode, each colour channel c and the alpha of the drawn pixel are
//   S'c = (Sc (*) bc) (*) o        S'a = Sa (*) o
// and the back-buffer pixel D becomes, channel by channel (alpha included),
//   D = S' + D (*) (255 - S'a).
// At o = 255 and full brightness an opaque draw therefore copies the pixels,
// and a back buffer whose alpha is 255 keeps it at 255.
//
// Every draw clips to the back buffer and never writes outside it. Draws
// answer -1 for a bad graph handle, also when the draw would be clipped away
// or the opacity is 0 (a lost graph is reported whatever the draw would do);
// otherwise 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koru::platform {

// Blend mode 0 draws at full opacity; mode 1 draws at opacity `param`
// (clamped to 0..255). Other modes answer -1 and change nothing.
int KitSetBlendMode(int mode, int param);
// Per-channel multiply of the drawn colour, each 0..255 (clamped).
int KitSetDrawBrightness(int red, int green, int blue);
// 0: nearest pixel, 1: interpolated (bilinear), for scaled draws. Starts at 1.
int KitSetSamplingMode(int mode);

int KitDrawGraph(int x, int y, int graph, int transparent);
// Marks a graph that is drawn at one opacity frame after frame (the message
// window): it keeps a copy of its pixels multiplied by the opacity of its last
// transparent draw at full brightness, and such draws read the copy without a
// mask (the same pixels, at the cost of a plain draw). The copy is made again
// when the opacity changes and goes with the graph. -1 for a bad handle.
int KitKeepOpacityCopy(int graph);
// Draws the width x height rectangle of the graph at (srcX, srcY) (clipped to
// the graph) at (x, y); `flip` mirrors it left to right. A width or height
// below 1 draws nothing.
int KitDrawGraphPart(int x, int y, int srcX, int srcY, int width, int height, int graph,
                     int transparent, int flip);
// Draws the whole graph scaled into the rectangle (x1, y1)-(x2, y2), right and
// bottom exclusive; an empty or inverted rectangle draws nothing.
int KitDrawGraphStretched(int x1, int y1, int x2, int y2, int graph, int transparent);
// Draws the graph turned and scaled: its point (centreX, centreY) lands on
// (x, y), the picture scaled by `scale` and turned by `angle` radians about that
// point (positive angles turn clockwise on the screen); `turn` mirrors the
// picture left to right first. Sampled as KitSetSamplingMode says, the edges
// smoothed. A scale of 0 draws nothing.
int KitDrawGraphRotated(int x, int y, int centreX, int centreY, double scale, double angle, int graph,
                        int transparent, int turn);
// Draws the graph into the four corners given: its top-left, top-right,
// bottom-right and bottom-left corner in that order. A convex outline in either
// turning sense (a mirrored one too) gets the projective mapping, as a flat
// picture seen in perspective; an outline that crosses itself or bends inward is
// drawn as two triangles, corners 0-1-2 and 0-2-3, each mapped flat.
int KitDrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph, int transparent);
// (Neither of the two draws above goes through a draw rule.)

// A box of colour 0xRRGGBB (top byte ignored) drawn opaque at the current
// opacity, (x1, y1)-(x2, y2) right and bottom exclusive; fill 0 draws its
// 1-pixel outline. Answers 0.
int KitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);

// Copies the back-buffer rectangle (x1, y1)-(x2, y2) into the graph, which
// must be exactly the rectangle's size (else -1); the part of the rectangle
// outside the back buffer leaves the graph as it was. The copy is opaque.
int KitCopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int useClientArea);
// Copies the back-buffer rectangle into the soft image at its top-left corner,
// as far as both reach; alpha 255. -1 for a bad handle.
int KitCopyScreenToSoftImage(int x1, int y1, int x2, int y2, int softImage);

// Blend mode, opacity, brightness and sampling back to their start values.
void ResetDrawState();

// A record of each draw and copy above while a log is set (tests and tools
// check what a layer drew): the operation's name, its arguments in order and
// its answer. The scale and angle of a rotated draw are logged in millionths.
struct DrawCall {
  std::string op;
  std::vector<int> args;
  int result = 0;
};
void KitRecordDraws(std::vector<DrawCall>* log);  // null stops recording
std::vector<DrawCall>* KitDrawLog();              // the log being written, or null

}  // namespace koru::platform
